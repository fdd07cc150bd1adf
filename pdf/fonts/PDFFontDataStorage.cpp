/*
 * Keeps one document's fonts registered with the platform and remembers the font objects read from
 * its dictionaries. Add stores its answer under the font's ID and listens to the font, so that the
 * font's end leads through FontDestroyed to Delete, which drops the entry and its registrator.
 * Font references and reading marks are separate tables by object number, and one recursive lock
 * guards all of them. Delete and Clear destroy registrators only after releasing that lock, and
 * the destructor does so before the folder goes.
 */
#include "PDFFontDataStorage.h"

#include "PDFFontRegistrators.h"
#include "pdf/base/PDFDocumentRepository.h"

#include <algorithm>
#include <vector>

namespace quillan {

TPDFFontDataStorage::TPDFFontDataStorage() : FFolder(std::make_unique<TPDFFontPrivateFolder>()) {}

TPDFFontDataStorage::~TPDFFontDataStorage()
{
    Clear();
    // The folder goes last: the registrators have deleted their files by now.
    FFolder.reset();
}

TPDFFontDataStorage* TPDFFontDataStorage::GetInstance(TPDFDocumentRepository* repository)
{
    if (!repository)
        return nullptr;
    // The check and the creation share one lock, so two threads asking at once get the same
    // storage.
    std::lock_guard lock(repository->GetLock());
    if (!repository->GetFontDataStorage())
        repository->SetFontDataStorage(new TPDFFontDataStorage());
    return dynamic_cast<TPDFFontDataStorage*>(repository->GetFontDataStorage());
}

TPDFFontRegistrationData TPDFFontDataStorage::Add(TPDFCustomFont* font)
{
    if (!font)
        return {};
    std::lock_guard lock(FLock);
    // The renderer asks on every font change, mostly for the font it asked for last.
    if (font == FLastRegisteredFont)
        return FLastRegisteredFontData;
    FLastRegisteredFont = font;
    if (auto found = FDictionary.find(font->GetID()); found != FDictionary.end()) {
        FLastRegisteredFontData = found->second.Data;
        return FLastRegisteredFontData;
    }
    TEntry entry;
    entry.Font = font;
    // A substitute answer is stored too, with a null Registrator, so a font that cannot be
    // registered is not tried again on every call.
    entry.Data = CreateRegistrationData(*font, entry.Registrator);
    entry.Order = FNextOrder++;
    font->AddListener(this);
    // Copied before the entry is moved into the dictionary, because the move may empty entry.Data.
    FLastRegisteredFontData = entry.Data;
    FDictionary.emplace(font->GetID(), std::move(entry));
    return FLastRegisteredFontData;
}

TPDFFontRegistrationData TPDFFontDataStorage::CreateRegistrationData(
    TPDFCustomFont& font, std::unique_ptr<TPDFFontCustomRegistrator>& registrator)
{
    registrator = TPDFFontCustomRegistrator::CreateRegistrator(font, FFolder.get());
    if (!registrator)
        return CreateSubstituteFontData(font);
    TPDFFontRegistrationData data = registrator->Register();
    // A registrator whose font was substituted has nothing to keep registered.
    if (data.Registrator != registrator.get())
        registrator.reset();
    return data;
}

TPDFFontRegistrationData TPDFFontDataStorage::CreateSubstituteFontData(TPDFCustomFont& font)
{
    // This registrator gets no folder, is not asked to Register, and dies on return. When none can
    // be made, plain font data is the answer.
    auto registrator = TPDFFontCustomRegistrator::CreateRegistrator(font, nullptr);
    return registrator ? registrator->CreateSubstituteFontData() : PDFCreatePlainFontData(font);
}

bool TPDFFontDataStorage::TryGetValue(int32_t number, TPDFCustomFontPtr& font)
{
    std::lock_guard lock(FLock);
    auto found = FReferences.find(number);
    if (found == FReferences.end())
        return false;
    font = found->second;
    return true;
}

void TPDFFontDataStorage::Delete(TPDFCustomFont* font)
{
    std::unique_ptr<TPDFFontCustomRegistrator> registrator;
    {
        std::lock_guard lock(FLock);
        if (FLastRegisteredFont == font) {
            FLastRegisteredFont = nullptr;
            FLastRegisteredFontData = {};
        }
        auto found = FDictionary.find(font->GetID());
        // The entry under this ID may belong to another font object; only the font that was
        // registered may remove it.
        if (found == FDictionary.end() || found->second.Font != font)
            return;
        // Taken out under the lock but destroyed after it, so that unregistering does not hold up
        // other threads.
        registrator = std::move(found->second.Registrator);
        FDictionary.erase(found);
    }
    // Unregisters the font.
    registrator.reset();
}

void TPDFFontDataStorage::Clear()
{
    std::map<std::string, TEntry, std::less<>> entries;
    std::map<int32_t, TPDFCustomFontPtr> references;
    {
        std::lock_guard lock(FLock);
        // Fonts must stop reporting before their references are dropped below, or a font destroyed
        // there would call back into Delete.
        for (auto& [id, entry] : FDictionary)
            entry.Font->RemoveListener(this);
        entries.swap(FDictionary);
        references.swap(FReferences);
        FReading.clear();
        FLastRegisteredFont = nullptr;
        FLastRegisteredFontData = {};
    }
    // Registrators first: they unregister fonts that the references may keep alive. They go in
    // the order they came: FreeType finds a face it closes by walking its list of open faces
    // from the oldest, so closing thousands in any other order takes quadratic time.
    std::vector<TEntry*> byOrder;
    byOrder.reserve(entries.size());
    for (auto& [id, entry] : entries)
        byOrder.push_back(&entry);
    // The map is ordered by ID, so the order of registration has to be rebuilt from Order.
    std::sort(byOrder.begin(), byOrder.end(), [](const TEntry* a, const TEntry* b) { return a->Order < b->Order; });
    for (TEntry* entry : byOrder)
        entry->Registrator.reset();
    entries.clear();
    references.clear();
}

void TPDFFontDataStorage::BeginReading(int32_t number)
{
    std::lock_guard lock(FLock);
    // Marks do not nest: after two calls for the same number, a single EndReading clears it.
    FReading.insert(number);
}

void TPDFFontDataStorage::EndReading(int32_t number)
{
    std::lock_guard lock(FLock);
    FReading.erase(number);
}

bool TPDFFontDataStorage::IsReading(int32_t number)
{
    std::lock_guard lock(FLock);
    return FReading.contains(number);
}

void TPDFFontDataStorage::AddReference(int32_t number, const TPDFCustomFontPtr& font)
{
    std::lock_guard lock(FLock);
    // The first font stored under a number stays; emplace ignores a later one.
    FReferences.emplace(number, font);
}

std::string TPDFFontDataStorage::GetFolderName() const
{
    return FFolder ? FFolder->GetCreatedName() : std::string();
}

} // namespace quillan
