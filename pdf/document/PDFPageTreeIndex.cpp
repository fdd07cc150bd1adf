/*
 * Finds the page at an index by steering down the tree with the nodes' Counts. At each node Locate
 * has ReadKidsPast read enough kids to cover the index, picks the kid by binary search over the
 * running page totals, and gets the state of a node below from GetNode. That state is kept between
 * calls, so a later lookup goes on where reading stopped. A missing Count, a loop or an index past
 * the kids gives nullopt, on which TPDFPages walks the whole tree.
 */
#include "PDFPageTreeIndex.h"

#include "PDFPages.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/common/PDFWarnings.h"

#include <algorithm>

namespace quillan {

TPDFPtr<TPDFReaderDictionary> PDFReadPageTreeKid(TPDFCustomRepository* repository, TPDFBase* kid)
{
    if (!kid || kid->GetObjectType() != otIndirectReference || kid->FNumber == PDFInvalidValue || kid->FNumber <= 0)
        return nullptr;
    int32_t number = kid->FNumber;
    TPDFPtr<TPDFReaderDictionary> dictionary;
    try {
        dictionary = PDFCast<TPDFReaderDictionary>(repository->GetDictionary(number));
    } catch (const EPDFException& error) {
        if (!PDFIsAbsorbableDamage(error))
            throw;
        // A kid whose definition cannot be read is taken for a page without content, so
        // that one damaged object does not cost the rest of the document.
        PDFWarn("page tree", error);
        dictionary = MakePDF<TPDFReaderDictionary>(repository);
    }
    if (dictionary && dictionary->FNumber != number)
        dictionary->FNumber = number;
    return dictionary;
}

int64_t PDFGetPageTreeCount(TPDFReaderDictionary* node)
{
    TPDFBase* count = nullptr;
    try {
        count = node ? node->GetObject("Count") : nullptr;
    } catch (const EPDFException& error) {
        // A Count that cannot be read is no Count: the tree is walked whole.
        if (!PDFIsAbsorbableDamage(error))
            throw;
    }
    if (!count || count->GetObjectType() != otInteger || count->GetIntegerValue() < 0)
        return -1;
    return count->GetIntegerValue();
}

TPDFPageTreeIndex::TPDFPageTreeIndex(TPDFPageTreeObjectList* rootList, TPDFReaderDictionary* root, TCreatePage createPage)
    : FCreatePage(std::move(createPage)), FRepository(root->GetRepository()), FRootNumber(root->FNumber)
{
    FRoot.List = rootList;
    FRoot.Kids = root->GetArray("Kids");
}

TPDFPageTreeIndex::TNode* TPDFPageTreeIndex::GetNode(TPDFReaderDictionary* dictionary, TPDFPageTreeObjectList* parent)
{
    auto found = FNodes.find(dictionary->FNumber);
    if (found != FNodes.end())
        return &found->second;
    // Inserting into an unordered_map leaves pointers to its elements valid, so the node pointers
    // Locate has collected survive this.
    TNode& node = FNodes[dictionary->FNumber];
    node.List = TPDFPageTreeObjectList::AddNode(parent, dictionary);
    node.Kids = dictionary->GetArray("Kids");
    return &node;
}

// With kids of 3, 1 and 5 pages and pages = 3, Before grows from {0} to {0, 3, 4} and stops, as 4
// > 3; the third kid stays unread.
bool TPDFPageTreeIndex::ReadKidsPast(TNode& node, int64_t pages)
{
    int count = node.Kids ? node.Kids->Count() : 0;
    while (node.Before.back() <= pages && node.NextPosition < count) {
        int32_t at = node.NextPosition++;
        TPDFPtr<TPDFReaderDictionary> kid = PDFReadPageTreeKid(FRepository, node.Kids->Elements(at));
        if (!kid)
            continue;
        bool isNode = PDFGetNameValue(kid.Get(), "Type") == "Pages";
        int64_t kidPages = 1;
        if (isNode) {
            kidPages = PDFGetPageTreeCount(kid.Get());
            // NextPosition is already past this kid, so the node must not be used for another
            // lookup after a false.
            if (kidPages < 0)
                return false;
            if (kidPages == 0)
                continue;
        }
        node.Read.push_back({at, isNode});
        node.Before.push_back(node.Before.back() + kidPages);
    }
    return true;
}

std::optional<TPDFPagePtr> TPDFPageTreeIndex::Locate(int64_t index)
{
    TNode* node = &FRoot;
    int64_t remaining = index;
    std::unordered_set<TNode*> path;
    for (int depth = 0; depth <= TPDFPageTreeObjectList::MaxDepth; ++depth) {
        if (!path.insert(node).second || !ReadKidsPast(*node, remaining) || remaining >= node->Before.back())
            return std::nullopt;
        // The kid whose pages hold the index: the last one with fewer pages before it.
        auto after = std::upper_bound(node->Before.begin(), node->Before.end(), remaining);
        // For Before {0, 3, 4} and remaining 3, upper_bound stops at the 4, so j is 1 and
        // remaining becomes 0. The check above keeps remaining below Before.back(), so j stays
        // within Read.
        size_t j = static_cast<size_t>(after - node->Before.begin()) - 1;
        const TKid& kid = node->Read[j];
        remaining -= node->Before[j];
        TPDFPtr<TPDFReaderDictionary> dictionary = PDFReadPageTreeKid(FRepository, node->Kids->Elements(kid.Position));
        if (!dictionary)
            return std::nullopt;
        if (!kid.IsNode) {
            TPDFPagePtr page = FCreatePage(node->List.Get(), dictionary.Get());
            if (!page)
                return std::nullopt;
            return page;
        }
        // The root is not in FNodes: GetNode would make a second state for it, which the path set
        // could not recognise as a loop.
        if (dictionary->FNumber == FRootNumber)
            return std::nullopt;
        node = GetNode(dictionary.Get(), node->List.Get());
    }
    return std::nullopt;
}

} // namespace quillan
