#pragma once

#include "pdf/base/PDFBase.h"

#include <functional>
#include <string>
#include <string_view>

namespace quillan {

class TPDFDocumentRepository;
class TPDFReaderDictionary;

// Base of every engine object built from a dictionary of the document (catalog, page tree,
// pages, resources, and the fonts, colour spaces, actions... that later layers add).
class TPDFObject : public TPDFBase {
public:
    TPDFObject() = default;

    // The name the object is registered under ("Catalog", "Page"...); empty for helpers.
    virtual std::string GetTypeName() const { return {}; }
    virtual TPDFDocumentRepository* GetRepository() const { return FRepository; }

    // Takes the dictionary's repository and object number, then reads the properties.
    virtual void Read(TPDFReaderDictionary* dictionary);
    virtual void ReadProperties(TPDFReaderDictionary* dictionary);
    virtual void SetOwner(TPDFObject* owner) { FOwner = owner; }
    virtual void SetRepository(TPDFDocumentRepository* repository) { FRepository = repository; }
    TPDFObject* GetOwner() const { return FOwner; }

    // The value under the key, an indirect reference resolved through the repository (the
    // dictionary's own, else this object's). Returns whether the key was present; a present
    // key whose reference does not resolve gives none.
    bool GetObject(std::string_view key, const TPDFDictionary* dictionary, TPDFBasePtr& value) const;

    // Not counted: the owner creates and outlives the objects it owns.
    TPDFObject* FOwner = nullptr;
    // Not counted: the document keeps the repository for as long as its objects live.
    TPDFDocumentRepository* FRepository = nullptr;
};

using TPDFObjectPtr = TPDFPtr<TPDFObject>;

// Makes a fresh, unread instance of one registered class.
using TPDFDocumentObjectFactory = std::function<TPDFObjectPtr()>;

// The document-object registry: classes keyed by the PDF names that select them. Safe to use
// from any thread. Returns the factory that was registered under the name before (empty when
// none), so that a caller can put it back.
TPDFDocumentObjectFactory PDFRegisterDocumentObjectClass(std::string name, TPDFDocumentObjectFactory factory);
// Registers T under the name: T must be default-constructible.
template <class T>
TPDFDocumentObjectFactory PDFRegisterDocumentObjectClass(std::string name)
{
    return PDFRegisterDocumentObjectClass(std::move(name), [] { return TPDFObjectPtr(MakePDF<T>()); });
}
bool PDFIsDocumentObjectClassRegistered(std::string_view name);

// An instance of the class registered under the name, with the owner's repository and the
// owner set; none when no class is registered under it.
TPDFObjectPtr PDFCreateDocumentObjectByName(TPDFObject* owner, std::string_view name);
// The same for the name stored under key in the dictionary; none when the key is missing or
// does not hold a name.
TPDFObjectPtr PDFCreateDocumentObject(TPDFObject* owner, const TPDFDictionary* dictionary, std::string_view key);

// The object a value stands for: a reference resolved through the repository (none when it
// does not resolve), anything else itself.
TPDFBasePtr PDFResolveObject(TPDFDocumentRepository* repository, TPDFBase* value);

// The name or string stored under key (references followed); empty when it is missing or of
// another kind.
std::string PDFGetNameValue(const TPDFDictionary* dictionary, std::string_view key);

} // namespace quillan
