#pragma once

#include "PDFPage.h"
#include "PDFPageTreeIndex.h"

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace quillan {

class TPDFPageTreeObjectList;

// Makes, reads and records the page for a leaf dictionary of the list.
using TPDFCreatePageNodeEvent = std::function<TPDFPagePtr(TPDFPageTreeObjectList* list, TPDFReaderDictionary* dictionary)>;

// The children of one node of the page tree, with the node's own attributes.
class TPDFPageTreeObjectList : public TPDFPageTreeObject {
public:
    // How many levels of nodes below the root are read; kids of deeper nodes are skipped.
    static constexpr int MaxDepth = 256;

    // Reads the node's attributes, then walks its whole subtree (in a loop, not by recursion):
    // "Pages" kids become nodes, other kids pages; a kid that does not resolve, that leads back
    // to a node on the path from this one, or that lies deeper than MaxDepth is skipped. A
    // node reached a second time adds nothing again: when it held pages the load fails as for
    // a page listed twice, otherwise it is skipped.
    void ReadProperties(TPDFReaderDictionary* dictionary) override;
    // Reads the node's own attributes only; its kids are left to be found on request.
    void ReadWithoutKids(TPDFReaderDictionary* dictionary);

    const std::vector<TPDFPtr<TPDFPageTreeObject>>& GetChildren() const { return FChildren; }
    // Makes the node for a kid dictionary of type Pages, with its list (which reads the node's
    // own attributes but no kids), and adds it to the parent's children.
    static TPDFPtr<TPDFPageTreeObjectList> AddNode(TPDFPageTreeObjectList* parent, TPDFReaderDictionary* dictionary);
    void Clear() { FChildren.clear(); }

    std::vector<TPDFPtr<TPDFPageTreeObject>> FChildren;
    TPDFCreatePageNodeEvent FOnCreatePageNode;

private:
    void ReadNodeAttributes(TPDFReaderDictionary* dictionary) { TPDFPageTreeObject::ReadProperties(dictionary); }
    void WalkTree(TPDFReaderDictionary* dictionary);
    void AddPage(TPDFReaderDictionary* dictionary);
};

// An intermediate node: its attributes and children are in its list.
class TPDFPageTreeNode : public TPDFPageTreeObject {
public:
    std::string GetTypeName() const override { return "Pages"; }
    TPDFPageTreeObjectList* GetNodeList() const { return FNodeList.Get(); }

    TPDFPtr<TPDFPageTreeObjectList> FNodeList;
};

// The root of the page tree, with the pages in tree order.
//
// A tree whose root's Count announces at least LazyTreeMinimum pages is not walked at load:
// the page count is that Count, and a page is made when first asked for, by following the
// nodes' Counts down to it. When the tree turns out not to hold what its Counts say, or a
// page is looked up by object number, the whole tree is walked as for a small one; pages made
// before are kept, and the count becomes the walk's.
class TPDFPages : public TPDFPageTreeNode {
public:
    static constexpr int LazyTreeMinimum = 1024;

    TPDFPages();
    ~TPDFPages() override;

    // Clears the list, then reads the tree. A page listed twice raises EPDFAbortException.
    void ReadProperties(TPDFReaderDictionary* dictionary) override;

    int GetCount() const;
    // An index outside 0..GetCount()-1 raises EPDFIndexError.
    TPDFPage* GetPage(int index) const;
    // -1 when the page is not one of these.
    int IndexOf(const TPDFPage* page) const;
    // The page with that object number; none when there is none.
    TPDFPage* FindPage(int32_t number) const;
    void Clear();

private:
    // Makes the root's list (FNodeList), whose leaves are appended to the page list.
    TPDFPageTreeObjectList* NewRootList();
    // Makes a page (or takes the one kept for its number); an index of 0 or more appends it.
    TPDFPagePtr CreatePage(TPDFPageTreeObjectList* list, TPDFReaderDictionary* dictionary, int index);
    // Walks the whole tree into the page list, keeping the pages made already.
    void WalkWholeTree();
    // The repository's lock while pages may still be made on request, else nothing.
    std::unique_lock<std::recursive_mutex> LockIfLazy() const;

    // Null entries are pages not made yet.
    std::vector<TPDFPagePtr> FPageList;
    // Object number → page.
    std::unordered_map<int32_t, TPDFPage*> FDictionary;
    std::unordered_map<const TPDFPage*, int> FIndexes;
    TPDFPtr<TPDFReaderDictionary> FRootDictionary;
    std::unique_ptr<TPDFPageTreeIndex> FIndex;
    bool FLazy = false;
    // While the whole tree is walked: the pages made on request, by object number, so that
    // the walk keeps them.
    std::unordered_map<int32_t, TPDFPagePtr> FReusable;
    // Lists and pages of the requests that a whole walk replaced, alive for their holders.
    std::vector<TPDFPtr<TPDFPageTreeObjectList>> FRetiredLists;
    std::vector<TPDFPagePtr> FRetiredPages;
};

// Registers the page-tree class.
void PDFRegisterPagesClasses();

} // namespace quillan
