#pragma once

#include "PDFPage.h"

#include <functional>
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

    const std::vector<TPDFPtr<TPDFPageTreeObject>>& GetChildren() const { return FChildren; }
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
class TPDFPages : public TPDFPageTreeNode {
public:
    // Clears the list, then reads the tree. A page listed twice raises EPDFAbortException.
    void ReadProperties(TPDFReaderDictionary* dictionary) override;

    int GetCount() const { return static_cast<int>(FPageList.size()); }
    // An index outside 0..GetCount()-1 raises EPDFIndexError.
    TPDFPage* GetPage(int index) const;
    // -1 when the page is not one of these.
    int IndexOf(const TPDFPage* page) const;
    // The page with that object number; none when there is none.
    TPDFPage* FindPage(int32_t number) const;
    void Clear();

private:
    TPDFPagePtr CreatePage(TPDFPageTreeObjectList* list, TPDFReaderDictionary* dictionary);

    std::vector<TPDFPagePtr> FPageList;
    // Object number → page.
    std::unordered_map<int32_t, TPDFPage*> FDictionary;
    std::unordered_map<const TPDFPage*, int> FIndexes;
};

// Registers the page-tree class.
void PDFRegisterPagesClasses();

} // namespace quillan
