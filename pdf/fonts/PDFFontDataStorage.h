#pragma once

#include "PDFFont.h"
#include "PDFFontFamilyInfos.h"
#include "pdf/common/PDFReferencedObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace quillan {

class TPDFDocumentRepository;
class TPDFFontCustomRegistrator;
class TPDFFontPrivateFolder;

// The fonts of one document: the font object of each font dictionary (by object number), and
// each font's registration with the platform. Kept in the repository's font-data slot, so it
// lives as long as the document; destroying it unregisters every font and removes the
// private folder of its Type 1 files. Every operation may be called from any thread.
class TPDFFontDataStorage : public TPDFReferencedObject, public IPDFFontListener {
public:
    TPDFFontDataStorage();
    ~TPDFFontDataStorage() override;

    // The storage of the repository, made on first use; none without a repository (or when
    // another kind of object holds the slot).
    static TPDFFontDataStorage* GetInstance(TPDFDocumentRepository* repository);

    // The answer for a font: its program registered with the platform when that works,
    // otherwise a substitute. A font is registered once; later calls give the same answer.
    TPDFFontRegistrationData Add(TPDFCustomFont* font);
    // The font read from the dictionary of an object number.
    bool TryGetValue(int32_t number, TPDFCustomFontPtr& font);
    // Forgets a font and unregisters it.
    void Delete(TPDFCustomFont* font);
    // Unregisters every font and forgets every font object.
    void Clear();
    // The substitute answer for a font, without registering anything.
    static TPDFFontRegistrationData CreateSubstituteFontData(TPDFCustomFont& font);

    // Font reading by object number: a number is marked while its dictionary is read, and
    // the font read is kept for the next request.
    void BeginReading(int32_t number);
    void EndReading(int32_t number);
    bool IsReading(int32_t number);
    void AddReference(int32_t number, const TPDFCustomFontPtr& font);

    // The private folder of the Type 1 files; empty until one was needed.
    std::string GetFolderName() const;

    void FontDestroyed(TPDFCustomFont* font) override { Delete(font); }

private:
    struct TEntry {
        TPDFCustomFont* Font = nullptr;
        TPDFFontRegistrationData Data;
        std::unique_ptr<TPDFFontCustomRegistrator> Registrator;
        // When the font was registered, counted from 0.
        uint64_t Order = 0;
    };

    TPDFFontRegistrationData CreateRegistrationData(TPDFCustomFont& font,
                                                    std::unique_ptr<TPDFFontCustomRegistrator>& registrator);

    // Re-entrant: a font released while the lock is held tells the storage so.
    mutable std::recursive_mutex FLock;
    // By the font's FID.
    std::map<std::string, TEntry, std::less<>> FDictionary;
    std::map<int32_t, TPDFCustomFontPtr> FReferences;
    std::set<int32_t> FReading;
    const TPDFCustomFont* FLastRegisteredFont = nullptr;
    TPDFFontRegistrationData FLastRegisteredFontData;
    std::unique_ptr<TPDFFontPrivateFolder> FFolder;
    uint64_t FNextOrder = 0;
};

} // namespace quillan
