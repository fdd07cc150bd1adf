#pragma once

#include "PDFPage.h"

#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quillan {

class TPDFPageTreeObjectList;

// A kid of a page-tree node read for the walk: its dictionary with its number set, or, when
// its definition cannot be read, an empty dictionary standing for a page without content (a
// warning says so). None for a kid that does not resolve to a dictionary.
TPDFPtr<TPDFReaderDictionary> PDFReadPageTreeKid(TPDFCustomRepository* repository, TPDFBase* kid);
// A node's Count when it is a whole number of at least 0, else -1.
int64_t PDFGetPageTreeCount(TPDFReaderDictionary* node);

// Finds pages of a large tree by the Count of its nodes, reading only the nodes on the way
// from the root to the page asked for (and the kids before it in each of them). A node
// remembers, for the kids read so far, how many pages come before each, so that finding the
// pages one after the other reads every node once.
class TPDFPageTreeIndex {
public:
    // Makes the page for a leaf dictionary, owned by the given node's list.
    using TCreatePage = std::function<TPDFPagePtr(TPDFPageTreeObjectList* list, TPDFReaderDictionary* dictionary)>;

    TPDFPageTreeIndex(TPDFPageTreeObjectList* rootList, TPDFReaderDictionary* root, TCreatePage createPage);

    // The page at the index, made on first request; none when the tree does not hold what
    // the Counts say (a Count missing or wrong, a kid leading back up, a tree too deep).
    std::optional<TPDFPagePtr> Locate(int64_t index);

private:
    struct TKid {
        int32_t Position; // in the node's Kids
        bool IsNode;
    };
    struct TNode {
        TPDFPtr<TPDFPageTreeObjectList> List;
        TPDFPtr<TPDFArray> Kids;
        std::vector<TKid> Read;
        // Pages before Read[j] is Before[j]; Before.back() counts every kid read.
        std::vector<int64_t> Before{0};
        // The next position in Kids to read.
        int NextPosition = 0;
    };

    TNode* GetNode(TPDFReaderDictionary* dictionary, TPDFPageTreeObjectList* parent);
    // Reads kids of the node until they hold more than the given pages or run out; false when
    // a node kid has no usable Count.
    bool ReadKidsPast(TNode& node, int64_t pages);

    TCreatePage FCreatePage;
    TPDFCustomRepository* FRepository;
    TNode FRoot;
    int32_t FRootNumber;
    // Nodes below the root by object number.
    std::unordered_map<int32_t, TNode> FNodes;
};

} // namespace quillan
