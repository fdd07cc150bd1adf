/*
 * Reads the document's bookmarks into a tree of linked objects and flattens that tree into a list
 * for display. ReadTree starts the recursion, in which ReadChildren walks one level and calls
 * ReadItem for each bookmark, which in turn reads the level below. One set of object numbers is
 * shared by the whole walk, so a bookmark reached a second time ends its chain. TPDFOutlineTree
 * then copies what a display needs and keeps a pointer to each bookmark.
 */
#include "PDFOutline.h"

#include "PDFCatalog.h"
#include "pdf/base/PDFReaderDictionary.h"
#include "pdf/common/PDFWarnings.h"

namespace quillan {

namespace {

// Outlines nest a few levels and hold at most some thousands of bookmarks; a file beyond
// these is damaged or hostile.
constexpr int MaxOutlineDepth = 64;
constexpr size_t MaxOutlineItems = 100000;

// Out-of-range components are clamped first, and the fraction is dropped: 0.5 gives 127.
uint8_t ColorByte(double component)
{
    return static_cast<uint8_t>(std::clamp(component, 0.0, 1.0) * 255);
}

} // namespace

void TPDFOutlineItem::ReadChildren(TPDFReaderDictionary* dictionary, TPDFCatalog* catalog, std::set<int32_t>& seen,
                                   int depth)
{
    if (depth > MaxOutlineDepth)
        return;
    TPDFReaderDictionary* child = dictionary->GetDictionary("First");
    if (child == dictionary)
        child = nullptr;
    TPDFOutline* previous = nullptr;
    while (child && seen.size() < MaxOutlineItems) {
        const bool numbered = child->FNumber != PDFInvalidValue && child->FNumber > 0;
        // Direct objects have no number to compare, so only numbered ones are checked for repeats.
        if (numbered && !seen.insert(child->FNumber).second)
            break;
        if (!previous && child->Contains("Prev") && child->GetObject("Prev"))
            throw EPDFException("The first bookmark of a level has a previous one.");
        auto outline = MakePDF<TPDFOutline>();
        outline->SetOwner(this);
        outline->SetRepository(GetRepository());
        outline->FParent = this;
        outline->FPrev = previous;
        if (previous)
            previous->FNext = outline.Get();
        // Attached before its own content is read, so that an error further down still leaves this
        // bookmark in the tree.
        FChildren.push_back(outline);
        previous = outline.Get();
        outline->ReadItem(child, catalog, seen, depth + 1);
        child = child->GetDictionary("Next");
    }
    FCount = dictionary->GetInteger("Count", 0);
    // A missing Count reads as 0 and so means closed. The sign is taken here, before FCount is
    // overwritten below.
    FClosed = FCount <= 0;
    int32_t count = static_cast<int32_t>(FChildren.size());
    for (const auto& item : FChildren) {
        // The children are complete by now, so their counts are final. Three children, one of them
        // open with a count of 2, give 5.
        if (!item->FClosed)
            count += item->FCount;
    }
    FCount = count;
}

void TPDFOutlines::ReadTree(TPDFReaderDictionary* dictionary, TPDFCatalog* catalog)
{
    FChildren.clear();
    if (!dictionary)
        return;
    SetRepository(catalog ? catalog->GetRepository() : nullptr);
    std::set<int32_t> seen;
    // With the root's number already in the set, a chain that leads back to the root ends there.
    if (dictionary->FNumber != PDFInvalidValue && dictionary->FNumber > 0)
        seen.insert(dictionary->FNumber);
    // What was read before the damage stays.
    PDFAbsorbError("bookmarks", [&] { ReadChildren(dictionary, catalog, seen, 0); });
}

void TPDFOutline::ReadItem(TPDFReaderDictionary* dictionary, TPDFCatalog* catalog, std::set<int32_t>& seen, int depth)
{
    FNumber = dictionary->FNumber;
    PDFAbsorbError("bookmark", [&] { FTitle = dictionary->GetTextString("Title"); });
    const std::vector<double> color = dictionary->GetDoubleArray("C");
    // Opaque alpha is added to the three components: 1, 0.5, 0 becomes 0xFFFF7F00. A shorter array
    // leaves the bookmark without a colour.
    if (color.size() >= 3)
        FColor = 0xFF000000u | uint32_t(ColorByte(color[0])) << 16 | uint32_t(ColorByte(color[1])) << 8 | ColorByte(color[2]);
    const int32_t flags = dictionary->GetInteger("F", 0);
    // The mark for an invalid number is ruled out first, since its bits would otherwise be taken
    // for style flags.
    FIsItalic = flags != PDFInvalidValue && (flags & 1);
    FIsBold = flags != PDFInvalidValue && (flags & 2);
    // A bookmark whose action or destination cannot be read still shows its title.
    PDFAbsorbError("bookmark action", [&] {
        TPDFBase* action = nullptr;
        if (dictionary->TryGetObject("A", action))
            FAction = TPDFCustomAction::Parse(catalog, action);
        TPDFBase* destination = nullptr;
        if (dictionary->TryGetObject("Dest", destination))
            FDestinationInfo = TPDFDestinationInfo(catalog, destination);
    });
    // Runs outside the guards above, so an error among the descendants travels up to ReadTree and
    // ends the whole reading.
    ReadChildren(dictionary, catalog, seen, depth);
}

// The bookmark's own destination comes first; without one, that of a jump action is used. The
// result is kept, so later changes to FAction or FDestinationInfo do not show in it.
const TPDFInteractiveOperation& TPDFOutline::GetOperation()
{
    if (!FOperation) {
        FOperation.emplace();
        FOperation->Action = FAction;
        FOperation->Destination = FDestinationInfo.GetDestination();
        if (!FOperation->Destination) {
            if (auto* jump = dynamic_cast<TPDFJumpAction*>(FAction.Get()))
                FOperation->Destination = jump->FDestinationInfo.GetDestination();
        }
    }
    return *FOperation;
}

void TPDFOutlineTree::Read(TPDFCatalog* catalog)
{
    FItems.clear();
    FRoot = catalog ? catalog->GetOutlines() : nullptr;
    if (!FRoot)
        return;
    for (const auto& outline : FRoot->FChildren)
        Add(outline.Get(), 0);
}

// Adds the item before its descendants, so an ID is always the list position plus one. A with
// child B, followed by C, gives IDs 1, 2, 3 with parents 0, 1, 0.
void TPDFOutlineTree::Add(TPDFOutline* outline, int parentID)
{
    TItem item;
    item.FID = static_cast<int>(FItems.size()) + 1;
    item.FParentID = parentID;
    item.FTitle = outline->FTitle;
    item.FColor = outline->FColor;
    item.FIsItalic = outline->FIsItalic;
    item.FIsBold = outline->FIsBold;
    item.FHasChildren = !outline->FChildren.empty();
    item.FOutline = outline;
    const int id = item.FID;
    FItems.push_back(std::move(item));
    for (const auto& child : outline->FChildren)
        Add(child.Get(), id);
}

} // namespace quillan
