#pragma once

#include "PDFDocumentInformation.h"
#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/common/PDFGeometry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillan {

class TPDFCatalog;
class TPDFDocument;
class TPDFDocumentState;
class TPDFEncryptionInfo;
class TPDFPages;

// Told of every change of the document (loading, clearing).
class IPDFDocumentListener {
public:
    virtual void DocumentChanged(TPDFDocument& document) = 0;

protected:
    ~IPDFDocumentListener() = default;
};

struct TPDFLoadInfo {
    std::string FileName;
};

struct TPDFPageInfo {
    TSizeF Size;
    int32_t UserUnit = 1;
};

// The one object through which the program reaches a PDF file: it owns the file's in-memory
// copy (through the repository), runs the opening sequence with its rebuild fallback, asks
// for a password when the file is encrypted, and exposes the catalog, the pages, the
// document information and the permissions.
class TPDFDocument {
public:
    // Fills the password and returns true, or returns false when the user cancels.
    using TPasswordEvent = std::function<bool(TPDFDocument& document, std::string& password)>;

    TPDFDocument();
    ~TPDFDocument();
    TPDFDocument(const TPDFDocument&) = delete;
    TPDFDocument& operator=(const TPDFDocument&) = delete;

    // Opens the file (a large one is mapped, not copied), then loads it. A file that cannot
    // be read raises std::system_error with the system's reason.
    void LoadFromFile(const std::string& fileName);
    // Loads a file's bytes. A cancelled password prompt leaves the document empty without an
    // error; any other failure clears the document and raises.
    void Load(std::string data, const std::string& fileName = {});
    void Load(TPDFFileDataPtr file, const std::string& fileName = {});
    void Clear();

    bool GetIsLoaded() const { return FIsLoaded; }
    int GetPageCount() const;
    TPDFPages* GetPages() const;
    TPDFPageInfo GetPageInfo(int index) const;
    TPDFCatalog* GetCatalog() const { return FCatalog.Get(); }
    TPDFDocumentState* GetState() const { return FState.get(); }
    const TPDFDocumentInformation& GetInformation() const { return *FInformation; }
    bool GetIsEncrypted() const;
    TPDFEncryptionInfo* GetEncryptionInfo() const;
    bool GetAllowPrinting() const;
    bool GetAllowContentExtraction() const;
    const std::string& GetFileName() const { return FLoadInfo.FileName; }
    int64_t GetFileSize() const;
    TPDFDocumentParser* GetParser() const;
    TPDFDocumentRepository* GetRepository() const { return FRepository.Get(); }
    // The newest trailer the file was read with (after a rebuild, the one the scan found).
    TPDFReaderDictionary* GetTrailer() const { return FTrailer.Get(); }
    // Whether the cross-reference data could not be used and the file was read by scanning
    // it whole: an update appended to it could not point back into it.
    bool GetIsRebuilt() const;

    void AddListener(IPDFDocumentListener* listener);
    void RemoveListener(IPDFDocumentListener* listener);
    // Marks the document modified and tells every listener.
    void Changed();

    int FPasswordAttemptsLimit = 3;
    TPasswordEvent FOnGetPassword;
    std::function<void(const TPDFLoadInfo&)> FOnLoaded;
    std::function<void()> FOnUnloaded;

private:
    bool DoLoad();
    bool ReadDocument();
    void UpdateTrailer(TPDFReaderDictionary* trailer);
    void ReadCrossReferences();
    void DoClear();

    TPDFPtr<TPDFDocumentRepository> FRepository;
    TPDFPtr<TPDFCatalog> FCatalog;
    TPDFPtr<TPDFDocumentInformation> FInformation;
    std::unique_ptr<TPDFDocumentState> FState;
    int32_t FRootObjectNumber = PDFInvalidValue;
    int32_t FInfoObjectNumber = PDFInvalidValue;
    int32_t FEncryptionDictionaryNumber = PDFInvalidValue;
    TPDFPtr<TPDFDictionary> FEncryptionDictionary;
    TPDFPtr<TPDFReaderDictionary> FTrailer;
    bool FIsRebuilt = false;
    std::string FID[2];
    bool FIsLoaded = false;
    bool FModified = false;
    TPDFLoadInfo FLoadInfo;
    std::vector<IPDFDocumentListener*> FListenerList;
};

} // namespace quillan
