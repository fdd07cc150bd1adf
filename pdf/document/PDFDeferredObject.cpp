/*
 * Builds document objects on demand and keeps the result in the entry that stands for them. A
 * process-wide registry maps keys to builder functions; GetResolvedObject calls Resolve, which
 * finds the source dictionary and picks a builder or a document class for it. The registry and
 * each entry have separate locks, and no builder runs while the registry's lock is held.
 */
#include "PDFDeferredObject.h"
#include "pdf/common/PDFScopeGuard.h"

#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/base/PDFReaderDictionary.h"

#include <map>
#include <shared_mutex>

namespace quillan {

namespace {

// Lookups share the lock and registration takes it alone. The transparent comparison lets find
// take a string_view without making a string.
struct TBuilderRegistry {
    std::shared_mutex Lock;
    std::map<std::string, TPDFDeferredObjectBuilder, std::less<>> Builders;
};

TBuilderRegistry& GetBuilderRegistry()
{
    static TBuilderRegistry registry;
    return registry;
}

// Returns a copy, so the caller runs the builder after the lock is released and a builder may
// itself use the registry.
TPDFDeferredObjectBuilder FindBuilder(std::string_view key)
{
    if (key.empty())
        return {};
    TBuilderRegistry& registry = GetBuilderRegistry();
    std::shared_lock lock(registry.Lock);
    auto found = registry.Builders.find(key);
    return found == registry.Builders.end() ? TPDFDeferredObjectBuilder() : found->second;
}

// Keys whose value in the source dictionary names the class to build.
bool KeyNamesClass(std::string_view key)
{
    return key == "Subtype" || key == "Type";
}

} // namespace

TPDFDeferredObjectBuilder PDFRegisterDeferredObjectBuilder(std::string key, TPDFDeferredObjectBuilder builder)
{
    TBuilderRegistry& registry = GetBuilderRegistry();
    std::unique_lock lock(registry.Lock);
    TPDFDeferredObjectBuilder previous;
    auto found = registry.Builders.find(key);
    if (found != registry.Builders.end()) {
        // The old builder is moved out before its node is erased, so the caller can register it
        // again later to restore it.
        previous = std::move(found->second);
        registry.Builders.erase(found);
    }
    if (builder)
        registry.Builders.emplace(std::move(key), std::move(builder));
    return previous;
}

// The mutex is recursive, so a build that comes back to its own entry on the same thread gets past
// the lock and is stopped by FResolving instead.
TPDFObjectPtr TPDFDeferredObject::GetResolvedObject()
{
    std::lock_guard lock(FLock);
    if (FIsResolved || FResolving)
        return FResolvedObject;
    FResolving = true;
    // Resolved once, whether or not it worked: a failed object stays none.
    TPDFScopeGuard finish([this] {
        FResolving = false;
        FIsResolved = true;
    });
    // If Resolve throws, this guard runs before finish and clears the pointer; both run with the
    // lock still held. The entry then counts as resolved with no object, and later calls return
    // none until Reset.
    TPDFScopeGuard forget([this] { FResolvedObject = nullptr; });
    FResolvedObject = Resolve();
    forget.Dismiss();
    return FResolvedObject;
}

TPDFObjectPtr TPDFDeferredObject::PeekResolvedObject() const
{
    std::lock_guard lock(FLock);
    return FResolvedObject;
}

void TPDFDeferredObject::Reset()
{
    TPDFObjectPtr dropped;
    {
        std::lock_guard lock(FLock);
        // Only the building thread can get here with the flag set, since others wait for the lock;
        // its build goes on undisturbed.
        if (FResolving)
            return;
        dropped = std::move(FResolvedObject);
        FResolvedObject = nullptr;
        FIsResolved = false;
    }
    // The old object dies here, outside the lock.
}

// Passing null also marks the entry resolved, so nothing is built until Reset.
void TPDFDeferredObject::SetResolvedObject(TPDFObject* object)
{
    std::lock_guard lock(FLock);
    FResolvedObject = TPDFObjectPtr(object);
    FIsResolved = true;
}

// The value is returned as stored, possibly still a reference. The repository argument is written
// only when a value is found.
TPDFBase* TPDFDeferredObject::GetStoredValue(TPDFReaderDictionary* source, TPDFDocumentRepository*& repository) const
{
    TPDFBase* stored = nullptr;
    if (!source || !source->TryGetObject(FInfo.Name, stored) || !stored)
        return nullptr;
    repository = dynamic_cast<TPDFDocumentRepository*>(source->GetRepository());
    if (!repository)
        repository = GetRepository();
    return stored;
}

TPDFPtr<TPDFReaderDictionary> TPDFDeferredObject::GetSourceDictionary() const
{
    TPDFBasePtr source = FInfo.SourceObject;
    if (source && source->GetObjectType() == otIndirectReference) {
        if (!FRepository || source->FNumber == PDFInvalidValue)
            return nullptr;
        source = FRepository->ResolveObject(source->FNumber);
    }
    if (source && source->GetObjectType() == otStream)
        return TPDFPtr<TPDFReaderDictionary>(dynamic_cast<TPDFReaderDictionary*>(static_cast<TPDFStream*>(source.Get())->GetDictionary()));
    return PDFCast<TPDFReaderDictionary>(source);
}

// A builder under Key wins over the class name. With Key "Subtype" and no builder of that name, a
// source whose Subtype is Form leads to the builder "Form", then to the document class "Form". Any
// other Key without a builder gives none.
TPDFObjectPtr TPDFDeferredObject::Resolve()
{
    TPDFPtr<TPDFReaderDictionary> source = GetSourceDictionary();
    if (!source)
        return nullptr;

    TPDFObjectPtr object;
    if (TPDFDeferredObjectBuilder builder = FindBuilder(FInfo.Key)) {
        object = builder(*this, source.Get());
    } else if (KeyNamesClass(FInfo.Key)) {
        // The dictionary is the object itself: give it its number (under the repository
        // lock, since other entries may read the same dictionary on other threads).
        if (FInfo.Number != PDFInvalidValue && source->FNumber != FInfo.Number) {
            if (FRepository) {
                std::lock_guard lock(FRepository->GetLock());
                source->FNumber = FInfo.Number;
            } else {
                source->FNumber = FInfo.Number;
            }
        }
        std::string className = PDFGetNameValue(source.Get(), FInfo.Key);
        if (className.empty())
            className = FInfo.DefaultClass;
        if (TPDFDeferredObjectBuilder builder = FindBuilder(className)) {
            object = builder(*this, source.Get());
        } else if ((object = PDFCreateDocumentObjectByName(this, className))) {
            // The owner is set before Read so that it is already there while the object reads
            // itself; the later call covers objects made by builders.
            object->SetOwner(FOwner);
            object->Read(source.Get());
        }
    }
    if (object)
        object->SetOwner(FOwner);
    return object;
}

} // namespace quillan
