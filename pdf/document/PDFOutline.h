#pragma once

#include "PDFAction.h"
#include "PDFDestinationInfo.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillan {

class TPDFCatalog;
class TPDFOutline;

// What a bookmark or link does: an action, a destination, or both.
struct TPDFInteractiveOperation {
    TPDFPtr<TPDFCustomAction> Action;
    TPDFCustomDestination* Destination = nullptr;

    bool IsValid() const { return Action || Destination; }
    TPDFTarget GetTarget() const { return Destination ? Destination->GetTarget() : TPDFTarget::Invalid(); }
};

// The outline root and its items: each holds its children in order.
class TPDFOutlineItem : public TPDFObject {
public:
    std::vector<TPDFPtr<TPDFOutline>> FChildren;
    // The number of visible descendants when open (recomputed from the children).
    int32_t FCount = 0;
    bool FClosed = false;

protected:
    // Reads First and the Next chain after it. Items met before (a chain that leads back),
    // and trees deeper or larger than any real outline, end there.
    void ReadChildren(TPDFReaderDictionary* dictionary, TPDFCatalog* catalog, std::set<int32_t>& seen, int depth);
};

class TPDFOutlines : public TPDFOutlineItem {
public:
    std::string GetTypeName() const override { return "Outlines"; }
    // Reads the whole tree. A format error stops the reading and keeps what was read.
    void ReadTree(TPDFReaderDictionary* dictionary, TPDFCatalog* catalog);
};

class TPDFOutline : public TPDFOutlineItem {
public:
    std::string GetTypeName() const override { return "Outline"; }

    // The bookmark's operation, made on the first call.
    const TPDFInteractiveOperation& GetOperation();

    std::string FTitle;
    TPDFPtr<TPDFCustomAction> FAction;
    TPDFDestinationInfo FDestinationInfo;
    TPDFOutlineItem* FParent = nullptr;
    TPDFOutline* FPrev = nullptr;
    TPDFOutline* FNext = nullptr;
    // 0xAARRGGBB, when the bookmark has a colour.
    std::optional<uint32_t> FColor;
    bool FIsItalic = false;
    bool FIsBold = false;

private:
    friend class TPDFOutlineItem;
    void ReadItem(TPDFReaderDictionary* dictionary, TPDFCatalog* catalog, std::set<int32_t>& seen, int depth);
    std::optional<TPDFInteractiveOperation> FOperation;
};

// The outline as a list for display, depth first: each item with a running number and its
// parent's (0 at the top).
class TPDFOutlineTree {
public:
    struct TItem {
        int FID = 0;
        int FParentID = 0;
        std::string FTitle;
        std::optional<uint32_t> FColor;
        bool FIsItalic = false;
        bool FIsBold = false;
        bool FHasChildren = false;
        TPDFOutline* FOutline = nullptr;
    };

    void Read(TPDFCatalog* catalog);
    const std::vector<TItem>& GetItems() const { return FItems; }

private:
    void Add(TPDFOutline* outline, int parentID);
    std::vector<TItem> FItems;
    // Keeps the outline objects alive as long as the list.
    TPDFPtr<TPDFOutlines> FRoot;
};

} // namespace quillan
