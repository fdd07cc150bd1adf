#pragma once

#include "pdf/common/PDFReferencedObject.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace quillan {

class TPDFArray;
class TPDFBase;
class TPDFDictionary;
class TPDFReaderDictionary;

// The optional content (layers) of a document: its groups, which of them the default
// configuration shows, and which the reader has switched since. Content marked with a group,
// or with a membership dictionary over groups, is drawn only while it is visible. Readers on
// rendering threads and the viewer switching layers may meet, so the state has a lock.
class TPDFOptionalContent : public TPDFReferencedObject {
public:
    struct TGroup {
        std::string Name;
        bool Visible = true;
    };

    // Reads the catalog's OCProperties: the groups and the default configuration (its base
    // state, then its ON and OFF lists). None or a damaged dictionary leaves every group
    // visible.
    void Read(TPDFReaderDictionary* properties);

    // Whether content marked with this dictionary (a group or a membership dictionary) is
    // shown. Anything that is neither, or that cannot be evaluated, is shown.
    bool IsVisible(const TPDFBase* marking) const;

    // The document's groups in the order of OCProperties.
    std::vector<TGroup> GetGroups() const;
    // Shows or hides a group by its position in GetGroups.
    void SetGroupVisible(size_t index, bool visible);

private:
    // A group by its object number (references and the objects they resolve to agree), or by
    // its address when it is a direct object.
    using TKey = uint64_t;

    static TKey KeyOf(const TPDFBase* group);
    bool IsGroupVisible(const TPDFBase* group) const;
    bool EvaluateMembership(const TPDFDictionary& membership) const;
    bool EvaluateExpression(const TPDFBase* expression, const TPDFDictionary& owner, int depth) const;

    mutable std::mutex FLock;
    std::vector<TKey> FOrder;
    std::map<TKey, TGroup> FGroups;
};

} // namespace quillan
