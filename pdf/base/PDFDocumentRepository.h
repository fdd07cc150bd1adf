#pragma once

#include "PDFDocumentParser.h"
#include "PDFFileData.h"

#include <memory>
#include <mutex>
#include <set>

namespace quillan {

class TPDFReaderObjectStream;

// The object store of one loaded document: the file's bytes (held or mapped), its
// cross-reference entries, and the objects parsed from them on first use.
class TPDFDocumentRepository : public TPDFCustomRepository {
public:
    // How deeply resolving one object may lead to resolving others (an indirect Length, an
    // object stream) before the chain counts as damaged.
    static constexpr int MaxResolveDepth = 64;

    explicit TPDFDocumentRepository(std::string file);
    explicit TPDFDocumentRepository(TPDFFileDataPtr file);
    ~TPDFDocumentRepository() override;

    TPDFBasePtr ResolveObject(int32_t number) override;
    void Clear() override;
    IPDFEncryptionInfo* GetEncryptionService() const override { return FEncryptionService; }
    std::string DecryptString(std::string_view bytes, int32_t objectNumber) override;

    // The security handler's state; it must offer IPDFEncryptionInfo. None for a plain file.
    void SetEncryptionInfo(TPDFBase* encryptionInfo);
    TPDFBase* GetEncryptionInfo() const { return FEncryptionInfo.Get(); }

    // A parser for the body of the given object: decrypting when the document is encrypted.
    std::unique_ptr<TPDFStructureParser> CreateObjectParser(int32_t number);

    // Every object number with an entry, in ascending order.
    std::vector<int32_t> GetObjectNumbers();

    // Document-wide objects that the layers above keep with the file: the catalog, the shared
    // resources table, the font and image caches.
    TPDFReferencedObject* GetCatalog() const { return FCatalog.Get(); }
    void SetCatalog(TPDFReferencedObject* catalog) { FCatalog = catalog; }
    TPDFReferencedObject* GetSharedResources() const { return FSharedResources.Get(); }
    void SetSharedResources(TPDFReferencedObject* table) { FSharedResources = table; }
    TPDFReferencedObject* GetFontDataStorage() const { return FFontDataStorage.Get(); }
    void SetFontDataStorage(TPDFReferencedObject* storage) { FFontDataStorage = storage; }
    TPDFReferencedObject* GetImageDataStorage() const { return FImageDataStorage.Get(); }
    void SetImageDataStorage(TPDFReferencedObject* storage) { FImageDataStorage = storage; }

    // Whether the entries were replaced by a scan of the whole file while in use.
    bool GetEntriesRepaired() const { return FEntriesRepaired; }

    TPDFDocumentParser& GetParser() { return *FParser; }
    // The file's bytes, valid as long as the repository.
    std::string_view GetFileData() const { return FStream; }
    const TPDFFileDataPtr& GetFile() const { return FFile; }
    // Raises EPDFFileReadError when part of a mapped file went missing (it was cut while open):
    // what was read from there is zeros, not the file.
    void CheckFileIntact() const;
    // Guards resolution, font and image creation; re-entrant for its thread.
    std::recursive_mutex& GetLock() { return FLock; }

private:
    TPDFBasePtr ResolveEntry(int32_t number, TPDFBase* entry);
    TPDFBasePtr ParseBody(int32_t number, std::string_view body);
    TPDFBasePtr ResolveStreamElement(const TPDFStreamElement& element);
    // Replaces the cross-reference entries by a scan of the whole file, once per document,
    // when an entry turns out to point at the definition of another object (tables numbered
    // from 1 instead of 0 are a common fault). False when that was done already.
    bool RepairEntries();

    std::recursive_mutex FLock;
    TPDFFileDataPtr FFile;
    std::string_view FStream;
    std::unique_ptr<TPDFDocumentParser> FParser;
    TPDFBasePtr FEncryptionInfo;
    TPDFPtr<TPDFReferencedObject> FCatalog;
    TPDFPtr<TPDFReferencedObject> FSharedResources;
    TPDFPtr<TPDFReferencedObject> FFontDataStorage;
    TPDFPtr<TPDFReferencedObject> FImageDataStorage;
    IPDFEncryptionInfo* FEncryptionService = nullptr;
    // Numbers being resolved on the lock's thread: a definition that refers back to itself
    // (a stream whose Length is its own number) resolves to none instead of looping.
    std::set<int32_t> FResolving;
    bool FEntriesRepaired = false;
};

} // namespace quillan
