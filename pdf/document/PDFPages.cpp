#include "PDFPages.h"

#include "pdf/common/PDFExceptions.h"
#include "pdf/common/PDFWarnings.h"

#include <unordered_set>

namespace quillan {

namespace {


bool IsValidNumber(int32_t number)
{
    return number != PDFInvalidValue && number > 0;
}

} // namespace

// ---------------------------------------------------------------------------------------
// TPDFPageTreeObjectList

void TPDFPageTreeObjectList::ReadProperties(TPDFReaderDictionary* dictionary)
{
    FChildren.clear();
    ReadNodeAttributes(dictionary);
    if (dictionary)
        WalkTree(dictionary);
}

void TPDFPageTreeObjectList::AddPage(TPDFReaderDictionary* dictionary)
{
    if (!FOnCreatePageNode)
        return;
    if (TPDFPagePtr page = FOnCreatePageNode(this, dictionary))
        FChildren.push_back(TPDFPtr<TPDFPageTreeObject>(page.Get()));
}

void TPDFPageTreeObjectList::WalkTree(TPDFReaderDictionary* root)
{
    std::string rootType = PDFGetNameValue(root, "Type");
    TPDFPtr<TPDFArray> rootKids(root->GetArray("Kids"));
    if (!((rootType == "Pages" || rootType.empty()) && rootKids)) {
        // A tree that is a single page.
        if (rootType == "Page")
            AddPage(root);
        return;
    }
    TPDFCustomRepository* repository = root->GetRepository();
    if (!repository)
        return;

    struct TFrame {
        TPDFPageTreeObjectList* List;
        TPDFPtr<TPDFReaderDictionary> Dictionary;
        TPDFPtr<TPDFArray> Kids;
        int Next;
        int32_t Number;
        // Pages made before this node was entered: tells whether the node held any.
        size_t PagesBefore;
    };
    std::vector<TFrame> stack;
    std::unordered_set<int32_t> onPath;
    // Nodes already walked, with whether they held pages.
    std::unordered_map<int32_t, bool> walked;
    size_t pages = 0;

    stack.push_back({this, TPDFPtr<TPDFReaderDictionary>(root), rootKids, 0, root->FNumber, 0});
    if (IsValidNumber(root->FNumber))
        onPath.insert(root->FNumber);

    while (!stack.empty()) {
        TFrame& frame = stack.back();
        if (frame.Next >= frame.Kids->Count()) {
            if (IsValidNumber(frame.Number)) {
                onPath.erase(frame.Number);
                walked[frame.Number] = pages > frame.PagesBefore;
            }
            stack.pop_back();
            continue;
        }
        TPDFPageTreeObjectList* list = frame.List;
        TPDFBase* kid = frame.Kids->Elements(frame.Next++);
        if (!kid || kid->GetObjectType() != otIndirectReference || !IsValidNumber(kid->FNumber))
            continue;
        int32_t number = kid->FNumber;
        TPDFPtr<TPDFReaderDictionary> kidDictionary;
        try {
            kidDictionary = PDFCast<TPDFReaderDictionary>(repository->GetDictionary(number));
        } catch (const EPDFException& error) {
            if (dynamic_cast<const EPDFEncryptionException*>(&error) || dynamic_cast<const EPDFFileReadError*>(&error))
                throw;
            // A kid whose definition cannot be read is taken for a page without content, so
            // that one damaged object does not cost the rest of the document.
            PDFWarn("page tree", error);
            kidDictionary = MakePDF<TPDFReaderDictionary>(repository);
            kidDictionary->FNumber = number;
        }
        if (!kidDictionary)
            continue;
        if (kidDictionary->FNumber != number)
            kidDictionary->FNumber = number;

        if (PDFGetNameValue(kidDictionary.Get(), "Type") != "Pages") {
            size_t before = list->FChildren.size();
            list->AddPage(kidDictionary.Get());
            pages += list->FChildren.size() - before;
            continue;
        }
        // The new node's depth is the number of frames: the root's list is depth 0.
        if (stack.size() > static_cast<size_t>(MaxDepth) || onPath.count(number))
            continue;
        if (auto found = walked.find(number); found != walked.end()) {
            // Its pages are listed already: listing them again fails as a page listed twice
            // does; a node without pages is only skipped, which also keeps a tree whose nodes
            // share kids from being walked an exponential number of times.
            if (found->second)
                TPDFUtils::Abort();
            continue;
        }
        auto node = MakePDF<TPDFPageTreeNode>();
        node->SetRepository(list->FRepository);
        node->SetOwner(list);
        node->FNumber = number;
        auto nodeList = MakePDF<TPDFPageTreeObjectList>();
        nodeList->SetRepository(list->FRepository);
        nodeList->SetOwner(node.Get());
        nodeList->FNumber = number;
        nodeList->FOnCreatePageNode = FOnCreatePageNode;
        nodeList->ReadNodeAttributes(kidDictionary.Get());
        node->FNodeList = nodeList;
        list->FChildren.push_back(TPDFPtr<TPDFPageTreeObject>(node.Get()));

        TPDFPtr<TPDFArray> kids(kidDictionary->GetArray("Kids"));
        if (!kids)
            continue;
        onPath.insert(number);
        stack.push_back({nodeList.Get(), kidDictionary, kids, 0, number, pages});
    }
}

// ---------------------------------------------------------------------------------------
// TPDFPages

void TPDFPages::ReadProperties(TPDFReaderDictionary* dictionary)
{
    Clear();
    auto list = MakePDF<TPDFPageTreeObjectList>();
    list->SetRepository(FRepository);
    list->SetOwner(this);
    list->FOnCreatePageNode = [this](TPDFPageTreeObjectList* owner, TPDFReaderDictionary* pageDictionary) {
        return CreatePage(owner, pageDictionary);
    };
    FNodeList = list;
    list->Read(dictionary);
}

TPDFPagePtr TPDFPages::CreatePage(TPDFPageTreeObjectList* list, TPDFReaderDictionary* dictionary)
{
    int32_t number = dictionary->FNumber;
    if (IsValidNumber(number) && FDictionary.count(number))
        TPDFUtils::Abort();
    auto page = MakePDF<TPDFPage>();
    page->SetRepository(list->FRepository);
    page->SetOwner(list);
    page->Read(dictionary);
    FIndexes.emplace(page.Get(), static_cast<int>(FPageList.size()));
    FPageList.push_back(page);
    if (IsValidNumber(number))
        FDictionary.emplace(number, page.Get());
    return page;
}

TPDFPage* TPDFPages::GetPage(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EPDFIndexError("List index out of bounds (" + std::to_string(index) + ")");
    return FPageList[static_cast<size_t>(index)].Get();
}

int TPDFPages::IndexOf(const TPDFPage* page) const
{
    auto found = FIndexes.find(page);
    return found == FIndexes.end() ? -1 : found->second;
}

TPDFPage* TPDFPages::FindPage(int32_t number) const
{
    auto found = FDictionary.find(number);
    return found == FDictionary.end() ? nullptr : found->second;
}

void TPDFPages::Clear()
{
    FDictionary.clear();
    FIndexes.clear();
    FPageList.clear();
    FNodeList = nullptr;
}

void PDFRegisterPagesClasses()
{
    PDFRegisterDocumentObjectClass<TPDFPages>("Pages");
}

} // namespace quillan
