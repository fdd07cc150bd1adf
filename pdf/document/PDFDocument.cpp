/*
 * Opens a PDF file and holds what was read from it. Load clears the old state, creates a
 * repository and runs DoLoad, which reads the cross-reference chain and then the document, or
 * scans the whole file if that fails. UpdateTrailer collects object numbers, the file ID and the
 * encryption entry, and ReadDocument uses them, so it must come second. DoClear returns every path
 * that fails or is cancelled to the empty state.
 */
#include "PDFDocument.h"

#include "PDFCatalog.h"
#include "PDFDocumentState.h"
#include "PDFPage.h"
#include "PDFPages.h"
#include "pdf/base/PDFEncryption.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/base/PDFFileData.h"

#include <algorithm>
#include <new>

namespace quillan {

namespace {

// The number of the object stored under the key: a reference gives its target, a direct
// object the invalid number.
bool StoredObjectNumber(const TPDFReaderDictionary& trailer, std::string_view key, int32_t& number)
{
    // When the key is absent the number is left alone, so a value from an earlier trailer survives
    // a rebuilt trailer that lacks it.
    TPDFBase* stored = nullptr;
    if (!trailer.TryGetObject(key, stored) || !stored)
        return false;
    number = stored->GetObjectType() == otIndirectReference ? stored->FNumber : PDFInvalidValue;
    return true;
}

} // namespace

// Empty objects stand in until a file is loaded, so GetInformation can dereference its pointer
// without a check.
TPDFDocument::TPDFDocument()
    : FCatalog(MakePDF<TPDFCatalog>()), FInformation(MakePDF<TPDFDocumentInformation>()),
      FState(std::make_unique<TPDFDocumentState>())
{
}

TPDFDocument::~TPDFDocument()
{
    // With the list emptied first, the Changed call in DoClear reaches no listener while the
    // document is being destroyed. FOnUnloaded is not called here either.
    FListenerList.clear();
    DoClear();
}

void TPDFDocument::LoadFromFile(const std::string& fileName)
{
    Load(TPDFFileData::Open(fileName), fileName);
}

void TPDFDocument::Load(std::string data, const std::string& fileName)
{
    Load(std::make_shared<TPDFFileData>(std::move(data)), fileName);
}

void TPDFDocument::Load(TPDFFileDataPtr file, const std::string& fileName)
{
    // Clear must come before the file name is set, because DoClear resets FLoadInfo. It also calls
    // FOnUnloaded, even if nothing was loaded.
    Clear();
    FLoadInfo.FileName = fileName;
    FRepository = MakePDF<TPDFDocumentRepository>(std::move(file));
    // False means the password was not given; the second Clear drops the half-read state and
    // FOnLoaded is not called.
    if (!DoLoad()) {
        Clear();
        return;
    }
    if (FOnLoaded)
        FOnLoaded(FLoadInfo);
}

// A password or memory failure is passed on at once, since scanning the file would not cure it.
// Other standard exceptions, including the aborts raised for a missing trailer or root, lead to
// one rebuild. A second abort becomes the format error.
bool TPDFDocument::DoLoad()
{
    TPDFDocumentParser& parser = FRepository->GetParser();
    try {
        try {
            FInformation->FVersion = parser.ReadVersion();
            parser.SaveStartPosition();
            ReadCrossReferences();
            if (!ReadDocument())
                return false;
        } catch (const EPDFEncryptionException&) {
            throw;
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            // The cross-reference data cannot be used: scan the whole file and read again.
            parser.RestoreStartPosition();
            FIsRebuilt = true;
            // If the scan finds no trailer, the numbers gathered by the first attempt are still
            // used.
            if (TPDFPtr<TPDFReaderDictionary> trailer = parser.Rebuild())
                UpdateTrailer(trailer.Get());
            try {
                if (!ReadDocument())
                    return false;
            } catch (const EPDFAbortException&) {
                throw EPDFException(SPDFFormatNotRecognized);
            }
        }
        FRepository->CheckFileIntact();
        FInformation->FFileSize = GetFileSize();
        FInformation->FFileName = FLoadInfo.FileName;
        return true;
    } catch (...) {
        // DoClear rather than Clear: listeners hear of the failure through Changed, but
        // FOnUnloaded is not called.
        DoClear();
        throw;
    }
}

void TPDFDocument::ReadCrossReferences()
{
    TPDFPtr<TPDFReaderDictionary> trailer = FRepository->GetParser().ReadCrossReferenceChain();
    if (!trailer)
        TPDFUtils::Abort();
    UpdateTrailer(trailer.Get());
}

void TPDFDocument::UpdateTrailer(TPDFReaderDictionary* trailer)
{
    if (!trailer)
        TPDFUtils::Abort();
    FTrailer = trailer;
    StoredObjectNumber(*trailer, "Root", FRootObjectNumber);
    StoredObjectNumber(*trailer, "Info", FInfoObjectNumber);

    // At most two ID strings are taken. The first goes into creating the encryption info, so it
    // has to be read before ReadDocument runs.
    if (TPDFArray* id = trailer->GetArray("ID")) {
        for (int i = 0; i < std::min(2, id->Count()); ++i) {
            TPDFBase* element = trailer->ResolveValue(id->Elements(i));
            if (element && element->GetObjectType() == otString)
                FID[i] = static_cast<TPDFString*>(element)->FValue;
        }
    }

    // The first encryption entry found stays; later trailers do not replace it. A reference is
    // only noted by number here and fetched in ReadDocument.
    if (!FEncryptionDictionary && FEncryptionDictionaryNumber == PDFInvalidValue) {
        TPDFBase* stored = nullptr;
        if (trailer->TryGetObject("Encrypt", stored) && stored) {
            if (stored->GetObjectType() == otDictionary)
                FEncryptionDictionary = static_cast<TPDFDictionary*>(stored);
            else if (stored->GetObjectType() == otIndirectReference)
                FEncryptionDictionaryNumber = stored->FNumber;
        }
    }
}

// Returns false only when the password check fails; an unusable root raises an abort, which DoLoad
// handles.
bool TPDFDocument::ReadDocument()
{
    if (!FEncryptionDictionary && FEncryptionDictionaryNumber != PDFInvalidValue)
        FEncryptionDictionary = FRepository->GetDictionary(FEncryptionDictionaryNumber);
    // After a rebuild the security handler that accepted the password stays: the user is
    // not asked twice.
    if (FEncryptionDictionary && !FRepository->GetEncryptionInfo()) {
        // The info reaches the repository only after the password is accepted, so its presence
        // there means the check has passed. Without an FOnGetPassword handler the prompt counts as
        // cancelled.
        TPDFPtr<TPDFEncryptionInfo> encryption = TPDFEncryptionInfo::Create(FEncryptionDictionary.Get(), FID[0]);
        auto askPassword = [this](std::string& password) { return FOnGetPassword && FOnGetPassword(*this, password); };
        if (!encryption->CheckPassword(FPasswordAttemptsLimit, askPassword))
            return false;
        FRepository->SetEncryptionInfo(encryption.Get());
    }

    auto root = PDFCast<TPDFReaderDictionary>(
        FRootObjectNumber != PDFInvalidValue ? FRepository->GetDictionary(FRootObjectNumber) : nullptr);
    if (!root)
        TPDFUtils::Abort();
    // The catalog is filled as a local object, so a Read that throws leaves FCatalog as it was.
    auto catalog = MakePDF<TPDFCatalog>();
    catalog->SetRepository(FRepository.Get());
    catalog->Read(root.Get());
    // The FIsRebuilt test limits this to the first attempt: a root without Kids triggers one scan,
    // and if the count is still 0 afterwards the document loads empty. A root with an empty Kids
    // array is accepted at once.
    if (!FIsRebuilt && catalog->GetPages() && catalog->GetPages()->GetCount() == 0) {
        // A page-tree root that lost its Kids holds no page though its pages may all be
        // there: the scan of the whole file gives it back the pages that name it as Parent.
        TPDFPtr<TPDFDictionary> pages = root->GetDictionary("Pages");
        if (pages && !pages->Contains("Kids") && PDFGetNameValue(pages.Get(), "Type") == "Pages")
            TPDFUtils::Abort();
    }
    FCatalog = catalog;
    FRepository->SetCatalog(catalog.Get());

    // The information dictionary is optional. It is read into the existing object, which already
    // carries the version.
    if (FInfoObjectNumber != PDFInvalidValue) {
        if (auto info = PDFCast<TPDFReaderDictionary>(FRepository->GetDictionary(FInfoObjectNumber)))
            FInformation->Read(info.Get());
    }
    FIsLoaded = true;
    // The Clear at the start of Load set this flag through Changed, so it is reset here.
    FModified = false;
    return true;
}

void TPDFDocument::Clear()
{
    DoClear();
    if (FOnUnloaded)
        FOnUnloaded();
}

// Changed comes last so that listeners see the finished empty state, with FIsLoaded false and a
// new catalog. It also leaves FModified true.
void TPDFDocument::DoClear()
{
    FEncryptionDictionaryNumber = PDFInvalidValue;
    FRootObjectNumber = PDFInvalidValue;
    FInfoObjectNumber = PDFInvalidValue;
    FID[0].clear();
    FID[1].clear();
    FIsLoaded = false;
    FLoadInfo = {};
    FCatalog = MakePDF<TPDFCatalog>();
    FInformation = MakePDF<TPDFDocumentInformation>();
    FState = std::make_unique<TPDFDocumentState>();
    FEncryptionDictionary = nullptr;
    FTrailer = nullptr;
    FIsRebuilt = false;
    if (FRepository) {
        FRepository->Clear();
        FRepository = nullptr;
    }
    Changed();
}

int TPDFDocument::GetPageCount() const
{
    TPDFPages* pages = GetPages();
    return pages ? pages->GetCount() : 0;
}

TPDFPages* TPDFDocument::GetPages() const
{
    return FCatalog ? FCatalog->GetPages() : nullptr;
}

TPDFPageInfo TPDFDocument::GetPageInfo(int index) const
{
    TPDFPages* pages = GetPages();
    if (!pages)
        throw EPDFIndexError("List index out of bounds (" + std::to_string(index) + ")");
    TPDFPage* page = pages->GetPage(index);
    return {page->GetSize(), page->GetUserUnit()};
}

// A file whose first read succeeded still counts as rebuilt if the repository had to repair
// entries.
bool TPDFDocument::GetIsRebuilt() const
{
    return FIsRebuilt || (FRepository && FRepository->GetEntriesRepaired());
}

bool TPDFDocument::GetIsEncrypted() const
{
    return GetEncryptionInfo() != nullptr;
}

TPDFEncryptionInfo* TPDFDocument::GetEncryptionInfo() const
{
    return FRepository ? dynamic_cast<TPDFEncryptionInfo*>(FRepository->GetEncryptionInfo()) : nullptr;
}

// Without encryption info nothing restricts the document, so this and the extraction check answer
// true.
bool TPDFDocument::GetAllowPrinting() const
{
    TPDFEncryptionInfo* encryption = GetEncryptionInfo();
    return !encryption || encryption->GetAllowPrinting();
}

bool TPDFDocument::GetAllowContentExtraction() const
{
    TPDFEncryptionInfo* encryption = GetEncryptionInfo();
    return !encryption || encryption->GetAllowContentExtraction();
}

int64_t TPDFDocument::GetFileSize() const
{
    return FRepository ? static_cast<int64_t>(FRepository->GetFileData().size()) : 0;
}

TPDFDocumentParser* TPDFDocument::GetParser() const
{
    return FRepository ? &FRepository->GetParser() : nullptr;
}

// Null and repeated listeners are ignored. The list does not own them, so a listener must remove
// itself before it dies.
void TPDFDocument::AddListener(IPDFDocumentListener* listener)
{
    if (listener && std::find(FListenerList.begin(), FListenerList.end(), listener) == FListenerList.end())
        FListenerList.push_back(listener);
}

void TPDFDocument::RemoveListener(IPDFDocumentListener* listener)
{
    std::erase(FListenerList, listener);
}

// A successful Load calls this only through its opening Clear, before the new file is read;
// FOnLoaded signals the end. A listener added during a round is first told of the next change.
void TPDFDocument::Changed()
{
    FModified = true;
    // A listener may remove itself while being told.
    std::vector<IPDFDocumentListener*> listeners = FListenerList;
    for (IPDFDocumentListener* listener : listeners)
        listener->DocumentChanged(*this);
}

} // namespace quillan
