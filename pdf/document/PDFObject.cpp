/*
 * Supplies what document objects share: reading themselves from a dictionary, looking up values
 * through references, and being created by class name. Registration fills a process-wide table of
 * factories; creation finds a factory by name, runs it and ties the new object to its owner. Read
 * sets the repository and number first, then calls the ReadProperties of the derived class.
 */
#include "PDFObject.h"

#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/base/PDFReaderDictionary.h"

#include <map>
#include <shared_mutex>

namespace quillan {

namespace {

// Lookups share the lock and registration takes it alone. std::less<> lets find take a string_view
// without building a string.
struct TClassRegistry {
    std::shared_mutex Lock;
    std::map<std::string, TPDFDocumentObjectFactory, std::less<>> Classes;
};

// Built on first use, so that registrations made by static initialisers in other files
// never run before the registry exists.
TClassRegistry& GetClassRegistry()
{
    static TClassRegistry registry;
    return registry;
}

TPDFDocumentObjectFactory FindFactory(std::string_view name)
{
    TClassRegistry& registry = GetClassRegistry();
    std::shared_lock lock(registry.Lock);
    auto found = registry.Classes.find(name);
    // Returns a copy, so the factory runs after the lock is released and may itself use the
    // registry.
    return found == registry.Classes.end() ? TPDFDocumentObjectFactory() : found->second;
}

} // namespace

void TPDFObject::Read(TPDFReaderDictionary* dictionary)
{
    if (dictionary) {
        // Set before ReadProperties, whose overrides may need the repository to follow references.
        if (auto* repository = dynamic_cast<TPDFDocumentRepository*>(dictionary->GetRepository()))
            SetRepository(repository);
        FNumber = dictionary->FNumber;
    }
    ReadProperties(dictionary);
}

void TPDFObject::ReadProperties(TPDFReaderDictionary* /*dictionary*/)
{
}

// The result tells whether the key is present, not whether there is a value: a reference that does
// not resolve returns true with value null.
bool TPDFObject::GetObject(std::string_view key, const TPDFDictionary* dictionary, TPDFBasePtr& value) const
{
    value = nullptr;
    TPDFBase* stored = nullptr;
    if (!dictionary || !dictionary->TryGetObject(key, stored))
        return false;
    if (stored && stored->GetObjectType() == otIndirectReference) {
        TPDFCustomRepository* repository = FRepository;
        // The dictionary's own repository comes before the object's, since the reference's number
        // belongs to the file the dictionary was read from.
        if (auto* reader = dynamic_cast<const TPDFReaderDictionary*>(dictionary); reader && reader->GetRepository())
            repository = reader->GetRepository();
        if (repository && stored->FNumber != PDFInvalidValue)
            value = repository->ResolveObject(stored->FNumber);
        return true;
    }
    value = stored;
    return true;
}

TPDFDocumentObjectFactory PDFRegisterDocumentObjectClass(std::string name, TPDFDocumentObjectFactory factory)
{
    TClassRegistry& registry = GetClassRegistry();
    std::unique_lock lock(registry.Lock);
    TPDFDocumentObjectFactory previous;
    auto found = registry.Classes.find(name);
    if (found != registry.Classes.end()) {
        previous = std::move(found->second);
        registry.Classes.erase(found);
    }
    // An empty factory only removes the name. The caller gets the previous factory back and can
    // register it again to restore it.
    if (factory)
        registry.Classes.emplace(std::move(name), std::move(factory));
    return previous;
}

bool PDFIsDocumentObjectClassRegistered(std::string_view name)
{
    return static_cast<bool>(FindFactory(name));
}

TPDFObjectPtr PDFCreateDocumentObjectByName(TPDFObject* owner, std::string_view name)
{
    if (name.empty())
        return nullptr;
    TPDFDocumentObjectFactory factory = FindFactory(name);
    if (!factory)
        return nullptr;
    TPDFObjectPtr object = factory();
    if (object) {
        // Without an owner the object keeps whatever repository its factory gave it.
        if (owner)
            object->SetRepository(owner->GetRepository());
        object->SetOwner(owner);
    }
    return object;
}

TPDFObjectPtr PDFCreateDocumentObject(TPDFObject* owner, const TPDFDictionary* dictionary, std::string_view key)
{
    // A missing or wrongly typed name arrives as an empty string, for which no object is created.
    return PDFCreateDocumentObjectByName(owner, PDFGetNameValue(dictionary, key));
}

std::string PDFGetNameValue(const TPDFDictionary* dictionary, std::string_view key)
{
    if (!dictionary)
        return {};
    TPDFBase* value = dictionary->GetObject(key);
    if (!value || (value->GetObjectType() != otName && value->GetObjectType() != otString))
        return {};
    return static_cast<TPDFString*>(value)->FValue;
}

TPDFBasePtr PDFResolveObject(TPDFDocumentRepository* repository, TPDFBase* value)
{
    // Direct values come back unchanged, null included; a reference without a repository gives
    // null.
    if (value && value->GetObjectType() == otIndirectReference)
        return repository ? repository->ResolveObject(value->FNumber) : nullptr;
    return value;
}

} // namespace quillan
