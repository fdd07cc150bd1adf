#pragma once

#include "pdf/common/PDFReferencedObject.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quillan {

class TPDFBase;

// The entries of a dictionary in the order they were stored. Most dictionaries hold a handful
// of keys and are searched linearly; a large one gets a hash index so that neither reading it
// nor looking keys up degrades with its size.
class TPDFObjectMap {
public:
    using TEntry = std::pair<std::string, TPDFPtr<TPDFBase>>;

    TPDFBase* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return IndexOf(key) >= 0; }
    // Stores the value under the key, replacing (and releasing) an earlier value; storing the
    // very object already there changes nothing.
    void Set(std::string_view key, TPDFBase* value);
    void Remove(std::string_view key);
    void Clear();
    size_t size() const { return FEntries.size(); }
    std::vector<TEntry>::const_iterator begin() const { return FEntries.begin(); }
    std::vector<TEntry>::const_iterator end() const { return FEntries.end(); }

private:
    static constexpr size_t IndexThreshold = 24;

    struct THash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };
    using TIndex = std::unordered_map<std::string, size_t, THash, std::equal_to<>>;

    ptrdiff_t IndexOf(std::string_view key) const;
    void RebuildIndex();

    std::vector<TEntry> FEntries;
    std::unique_ptr<TIndex> FIndex;
};

} // namespace quillan
