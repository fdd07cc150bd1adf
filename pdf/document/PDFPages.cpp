/*
 * Turns the page tree into a flat list of pages that can be looked up by index or object number.
 * ReadProperties walks a small tree at once; for a large one with a plausible Count it only makes
 * empty slots, which GetPage fills through TPDFPageTreeIndex. When the index cannot place a page,
 * or FindPage misses a number, WalkWholeTree builds the list afresh and reuses the pages already
 * made. Both ways make their pages in CreatePage, which detects a page listed twice.
 */
#include "PDFPages.h"

#include "pdf/base/PDFDocumentRepository.h"

#include "pdf/common/PDFExceptions.h"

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

void TPDFPageTreeObjectList::ReadWithoutKids(TPDFReaderDictionary* dictionary)
{
    FChildren.clear();
    if (dictionary)
        FNumber = dictionary->FNumber;
    ReadNodeAttributes(dictionary);
}

void TPDFPageTreeObjectList::AddPage(TPDFReaderDictionary* dictionary)
{
    if (!FOnCreatePageNode)
        return;
    // The callback may return none; nothing is added then, which is why WalkTree compares the
    // number of children instead of counting calls.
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
    // Numbers of the nodes from the root down to the current one; a kid found here leads back up
    // and is skipped, which ends loops.
    std::unordered_set<int32_t> onPath;
    // Nodes already walked, with whether they held pages.
    std::unordered_map<int32_t, bool> walked;
    size_t pages = 0;

    stack.push_back({this, TPDFPtr<TPDFReaderDictionary>(root), rootKids, 0, root->FNumber, 0});
    if (IsValidNumber(root->FNumber))
        onPath.insert(root->FNumber);

    while (!stack.empty()) {
        // This reference holds only until the push at the end of the loop body, which may move the
        // frames.
        TFrame& frame = stack.back();
        if (frame.Next >= frame.Kids->Count()) {
            if (IsValidNumber(frame.Number)) {
                onPath.erase(frame.Number);
                // A node entered at 4 pages and left at 4 held none, so a second mention of it is
                // skipped; left at 6, a second mention aborts the walk.
                walked[frame.Number] = pages > frame.PagesBefore;
            }
            stack.pop_back();
            continue;
        }
        TPDFPageTreeObjectList* list = frame.List;
        TPDFPtr<TPDFReaderDictionary> kidDictionary = PDFReadPageTreeKid(repository, frame.Kids->Elements(frame.Next++));
        if (!kidDictionary)
            continue;
        int32_t number = kidDictionary->FNumber;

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
        TPDFPtr<TPDFPageTreeObjectList> nodeList = AddNode(list, kidDictionary.Get());

        TPDFPtr<TPDFArray> kids(kidDictionary->GetArray("Kids"));
        if (!kids)
            continue;
        onPath.insert(number);
        // The frame's plain list pointer stays valid because the parent's children hold the node
        // and the node holds its list.
        stack.push_back({nodeList.Get(), kidDictionary, kids, 0, number, pages});
    }
}

// Builds the owner chain parent list, node, node list, which the getters of inherited values
// climb. Only the list reads the attributes here; the node between keeps its defaults, so the
// climb passes through it.
TPDFPtr<TPDFPageTreeObjectList> TPDFPageTreeObjectList::AddNode(TPDFPageTreeObjectList* parent, TPDFReaderDictionary* dictionary)
{
    auto node = MakePDF<TPDFPageTreeNode>();
    node->SetRepository(parent->FRepository);
    node->SetOwner(parent);
    node->FNumber = dictionary->FNumber;
    auto nodeList = MakePDF<TPDFPageTreeObjectList>();
    nodeList->SetRepository(parent->FRepository);
    nodeList->SetOwner(node.Get());
    nodeList->FNumber = dictionary->FNumber;
    // Passing the callback down lets pages at every depth reach the same TPDFPages.
    nodeList->FOnCreatePageNode = parent->FOnCreatePageNode;
    nodeList->ReadNodeAttributes(dictionary);
    node->FNodeList = nodeList;
    parent->FChildren.push_back(TPDFPtr<TPDFPageTreeObject>(node.Get()));
    return nodeList;
}

// ---------------------------------------------------------------------------------------
// TPDFPages

TPDFPages::TPDFPages() = default;

TPDFPageTreeObjectList* TPDFPages::NewRootList()
{
    auto list = MakePDF<TPDFPageTreeObjectList>();
    list->SetRepository(FRepository);
    list->SetOwner(this);
    // Serves the whole walk, which meets the pages in document order, so the next index is the
    // current length of the list.
    list->FOnCreatePageNode = [this](TPDFPageTreeObjectList* owner, TPDFReaderDictionary* pageDictionary) {
        return CreatePage(owner, pageDictionary, static_cast<int>(FPageList.size()));
    };
    FNodeList = list;
    return list.Get();
}
TPDFPages::~TPDFPages() = default;

void TPDFPages::ReadProperties(TPDFReaderDictionary* dictionary)
{
    Clear();
    FRootDictionary = dictionary;
    TPDFPageTreeObjectList* list = NewRootList();
    // A Count beyond the number of objects cannot be right: such a tree is walked whole.
    int64_t count = PDFGetPageTreeCount(dictionary);
    std::string type = dictionary ? PDFGetNameValue(dictionary, "Type") : std::string();
    // A null dictionary has a Count of -1 here, so the first comparison also guards the GetArray
    // call, provided LazyTreeMinimum stays above -1.
    if (FRepository && count >= LazyTreeMinimum && count <= FRepository->GetMaxObjectNumber() &&
        (type == "Pages" || type.empty()) && dictionary->GetArray("Kids")) {
        list->ReadWithoutKids(dictionary);
        FLazy = true;
        FPageList.resize(static_cast<size_t>(count));
        // The index -1 tells CreatePage to leave FPageList and FIndexes alone; GetPage knows the
        // slot and fills both.
        FIndex = std::make_unique<TPDFPageTreeIndex>(list, dictionary, [this](TPDFPageTreeObjectList* owner, TPDFReaderDictionary* page) {
            return CreatePage(owner, page, -1);
        });
        return;
    }
    list->Read(dictionary);
}

// FIndex decides, not FLazy: WalkWholeTree clears FLazy at its start but keeps FIndex, so other
// threads go on waiting while the list is rebuilt. A tree walked at load needs no lock here, since
// lookups do not change its list.
std::unique_lock<std::recursive_mutex> TPDFPages::LockIfLazy() const
{
    // Resolving objects takes the repository's lock anyway; one lock for both keeps a thread
    // that holds it while asking for a page from waiting on another that makes one.
    if (FIndex && FRepository)
        return std::unique_lock(FRepository->GetLock());
    return {};
}

// While pages are made on request this is the root's Count; a whole walk can replace it with a
// different number.
int TPDFPages::GetCount() const
{
    auto lock = LockIfLazy();
    return static_cast<int>(FPageList.size());
}

TPDFPagePtr TPDFPages::CreatePage(TPDFPageTreeObjectList* list, TPDFReaderDictionary* dictionary, int index)
{
    int32_t number = dictionary->FNumber;
    TPDFPagePtr page;
    // Looked up before the duplicate test, so a whole walk hands back the same object for a page
    // already given out. Erasing the entry makes a second listing of that page fail below.
    if (auto reusable = FReusable.find(number); reusable != FReusable.end()) {
        page = reusable->second;
        FReusable.erase(reusable);
    } else {
        if (IsValidNumber(number) && FDictionary.count(number)) {
            // Found a second time while pages are made on request: the tree is not what its
            // Counts say, and the whole walk decides.
            if (FLazy)
                return nullptr;
            TPDFUtils::Abort();
        }
        page = MakePDF<TPDFPage>();
        page->SetRepository(list->FRepository);
        page->SetOwner(list);
        page->Read(dictionary);
    }
    if (index >= 0) {
        FIndexes.emplace(page.Get(), index);
        FPageList.push_back(page);
    }
    if (IsValidNumber(number))
        FDictionary.emplace(number, page.Get());
    return page;
}

void TPDFPages::WalkWholeTree()
{
    // Cleared first, so that CreatePage aborts on a page listed twice instead of asking for yet
    // another walk.
    FLazy = false;
    // FDictionary holds plain pointers, so these references must be taken before FPageList is
    // emptied.
    for (auto& [number, page] : FDictionary)
        FReusable.emplace(number, TPDFPagePtr(page));
    // Reused pages keep the list that made them as owner, so the old tree is held for their
    // inherited values.
    FRetiredLists.push_back(FNodeList);
    FDictionary.clear();
    FIndexes.clear();
    FPageList.clear();
    TPDFPageTreeObjectList* list = NewRootList();
    // Pages made on request that the walk did not reach stay alive for whoever holds them,
    // also when the walk fails (a page listed twice).
    auto retire = [this] {
        for (auto& [number, page] : FReusable)
            FRetiredPages.push_back(page);
        FReusable.clear();
    };
    try {
        list->Read(FRootDictionary.Get());
    } catch (...) {
        // After a failed walk the list keeps the pages reached so far, and as FLazy is off no
        // later lookup starts another walk.
        retire();
        throw;
    }
    retire();
}

TPDFPage* TPDFPages::GetPage(int index) const
{
    auto lock = LockIfLazy();
    if (index < 0 || index >= static_cast<int>(FPageList.size()))
        throw EPDFIndexError("List index out of bounds (" + std::to_string(index) + ")");
    auto* self = const_cast<TPDFPages*>(this);
    if (!FPageList[static_cast<size_t>(index)] && FLazy) {
        if (std::optional<TPDFPagePtr> page = self->FIndex->Locate(index)) {
            self->FPageList[static_cast<size_t>(index)] = *page;
            self->FIndexes.emplace(page->Get(), index);
        } else {
            self->WalkWholeTree();
            // The walked list can be shorter than the Count: with a Count of 1000 but 990 pages,
            // index 995 passes the first check and fails here.
            if (index >= static_cast<int>(FPageList.size()))
                throw EPDFIndexError("List index out of bounds (" + std::to_string(index) + ")");
        }
    }
    return FPageList[static_cast<size_t>(index)].Get();
}

// Gives -1 for a page made on request that a later whole walk did not reach, even though the page
// is still alive.
int TPDFPages::IndexOf(const TPDFPage* page) const
{
    auto lock = LockIfLazy();
    auto found = FIndexes.find(page);
    return found == FIndexes.end() ? -1 : found->second;
}

TPDFPage* TPDFPages::FindPage(int32_t number) const
{
    auto lock = LockIfLazy();
    auto found = FDictionary.find(number);
    // A number does not tell where its page sits in the tree, so a miss costs a whole walk, at
    // most once, since that clears FLazy. The walk refills the table, hence the second search.
    if (found == FDictionary.end() && FLazy) {
        const_cast<TPDFPages*>(this)->WalkWholeTree();
        found = FDictionary.find(number);
    }
    return found == FDictionary.end() ? nullptr : found->second;
}

void TPDFPages::Clear()
{
    // Taken while FIndex still exists; the mutex belongs to the repository, so resetting FIndex
    // below does not end the lock.
    auto lock = LockIfLazy();
    FDictionary.clear();
    FIndexes.clear();
    FPageList.clear();
    FNodeList = nullptr;
    FIndex.reset();
    FLazy = false;
    FRootDictionary = nullptr;
    FReusable.clear();
    FRetiredLists.clear();
    // With the retired pages gone too, a pointer from GetPage or FindPage outlives this call only
    // if the caller holds the page.
    FRetiredPages.clear();
}

void PDFRegisterPagesClasses()
{
    PDFRegisterDocumentObjectClass<TPDFPages>("Pages");
}

} // namespace quillan
