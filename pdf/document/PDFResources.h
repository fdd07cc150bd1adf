#pragma once

#include "PDFDeferredObject.h"
#include "pdf/base/PDFNamedObjectDictionary.h"
#include "pdf/base/PDFReaderDictionary.h"

#include <map>
#include <mutex>
#include <vector>

namespace quillan {

class TPDFDocumentRepository;

// The entries of one resource kind: resource names mapped to entries (deferred until first
// use, or objects added by the engine). Not locked itself: its resources object guards it.
class TPDFObjectList : public TPDFObject {
public:
    using TItemMap = std::map<std::string, TPDFObjectPtr, std::less<>>;

    // resourceKey: the key of the kind in a resource dictionary; prefix: the start of new
    // names; entryKey: the Key given to deferred entries; referencesOnly: only values that
    // are indirect references are entries (XObjects).
    TPDFObjectList(std::string resourceKey, std::string prefix, std::string entryKey, bool referencesOnly);

    // Reads the kind's sub-dictionary: one deferred entry per key.
    void ReadProperties(TPDFReaderDictionary* dictionary) override;

    const std::string& GetResourceKey() const { return FResourceKey; }
    TPDFReaderDictionary* GetDictionary() const { return FDictionary.Get(); }
    const TItemMap& GetItems() const { return FItems; }
    int GetCount() const { return static_cast<int>(FItems.size()); }

    // The entry stored under the name (not resolved); none when missing.
    TPDFObjectPtr FindEntry(std::string_view name) const;
    // The name of an entry that is the object or was resolved to it; empty when none.
    std::string FindName(const TPDFObject* object) const;
    // A name neither the dictionary nor the list holds yet.
    std::string GetNewName();
    // Stores the entry under the name, replacing what was there.
    void SetEntry(const std::string& name, TPDFObject* entry);
    // The existing name of the object, else the object stored under a new name.
    std::string AddObject(TPDFObject* object);

private:
    std::string FResourceKey;
    std::string FEntryKey;
    bool FReferencesOnly;
    TPDFNamedObjectDictionary FNames;
    TPDFPtr<TPDFReaderDictionary> FDictionary;
    TItemMap FItems;
};

class TPDFFonts : public TPDFObjectList {
public:
    TPDFFonts() : TPDFObjectList("Font", "F", "Font", false) {}
};

class TPDFXObjects : public TPDFObjectList {
public:
    TPDFXObjects() : TPDFObjectList("XObject", "O", "Subtype", true) {}
};

class TPDFColorSpaces : public TPDFObjectList {
public:
    TPDFColorSpaces() : TPDFObjectList("ColorSpace", "CS", "ColorSpace", false) {}
};

class TPDFPatterns : public TPDFObjectList {
public:
    TPDFPatterns() : TPDFObjectList("Pattern", "Ptrn", "Pattern", false) {}
};

class TPDFShadings : public TPDFObjectList {
public:
    TPDFShadings() : TPDFObjectList("Shading", "S", "Shading", false) {}
};

class TPDFGraphicsStateParametersList : public TPDFObjectList {
public:
    TPDFGraphicsStateParametersList() : TPDFObjectList("ExtGState", "P", "ExtGState", false) {}
};

// The resources of a page, node, form or pattern. The per-kind lists are read from the
// resource dictionary on first access and can be dropped again (Pack); lookups resolve
// deferred entries on first use. Safe to share between threads.
class TPDFResources : public TPDFObject {
public:
    TPDFResources();

    std::string GetTypeName() const override { return "Resources"; }
    // Keeps the resource dictionary; nothing else is read yet.
    void ReadProperties(TPDFReaderDictionary* dictionary) override;

    TPDFReaderDictionary* GetDictionary() const { return FDictionary.Get(); }
    // A fresh GUID text per instance: the key of the shared table.
    const std::string& GetID() const { return FID; }

    // The lists, each created under the lock on first access.
    TPDFPtr<TPDFFonts> GetFonts();
    TPDFPtr<TPDFXObjects> GetXObjects();
    TPDFPtr<TPDFColorSpaces> GetColorSpaces();
    TPDFPtr<TPDFPatterns> GetPatterns();
    TPDFPtr<TPDFShadings> GetShadings();
    TPDFPtr<TPDFGraphicsStateParametersList> GetGraphicsStateParametersList();

    // The object a content stream names; none when the name is not listed or its object
    // cannot be built (yet: the builders of each kind register themselves).
    TPDFObjectPtr GetFont(std::string_view name);
    TPDFObjectPtr GetXObject(std::string_view name);
    TPDFObjectPtr GetColorSpace(std::string_view name);
    TPDFObjectPtr GetPattern(std::string_view name);
    TPDFObjectPtr GetShading(std::string_view name);
    TPDFObjectPtr GetGraphicsStateParameters(std::string_view name);

    // The name under which the object is listed: its existing name, else a new one.
    std::string AddFont(TPDFObject* font);
    std::string AddPattern(TPDFObject* pattern);
    std::string AddGraphicsStateParameters(TPDFObject* parameters);
    // A new name for the XObject with that object number.
    std::string AddXObject(int32_t number);

    // Copies the fonts, graphics states, XObjects and colour spaces of the other resources,
    // replacing entries of equal names.
    void Append(TPDFResources* other);

    // Drops the lists when nobody but one holder (and the shared table) keeps the resources;
    // the next lookup reads them again.
    void Pack();

    // Set by the shared table that holds these resources.
    void SetShared(bool shared) { FShared = shared; }
    std::recursive_mutex& GetLock() { return FLock; }

private:
    template <class TList>
    TPDFPtr<TList> GetList(TPDFPtr<TList>& field);
    template <class TList>
    TPDFObjectPtr Lookup(TPDFPtr<TList>& field, std::string_view name);
    template <class TList>
    std::string Add(TPDFPtr<TList>& field, TPDFObject* object);
    template <class TList>
    void CopyFrom(TPDFPtr<TList>& field, TPDFPtr<TList> source);

    TPDFPtr<TPDFReaderDictionary> FDictionary;
    std::string FID;
    std::recursive_mutex FLock;
    bool FShared = false;
    TPDFPtr<TPDFFonts> FFonts;
    TPDFPtr<TPDFXObjects> FXObjects;
    TPDFPtr<TPDFColorSpaces> FColorSpaces;
    TPDFPtr<TPDFPatterns> FPatterns;
    TPDFPtr<TPDFShadings> FShadings;
    TPDFPtr<TPDFGraphicsStateParametersList> FGraphicsStateParametersList;
};

using TPDFResourcesPtr = TPDFPtr<TPDFResources>;

// The shared resources of a document: one TPDFResources per resource dictionary, keyed by
// object number, or by the dictionary object itself when there is no number, and by the
// resources' ID. Kept in the repository's shared-resources slot for the document's life.
class TPDFSharedResources : public TPDFReferencedObject {
public:
    // The resources for the number (or, without a valid number, for the dictionary object),
    // or new ones read from the dictionary and added.
    TPDFResourcesPtr Get(TPDFDocumentRepository* repository, TPDFReaderDictionary* dictionary, int32_t number);
    // How many resources the table holds: for checking that it does not grow as pages are
    // packed and built again.
    int GetCount();

private:
    std::mutex FLock;
    // The table keeps one hold on each resources object, through FByID. Each resources
    // object holds its dictionary, so a dictionary's address keys one entry for good: parsed
    // objects stay with the repository, and a page built again after a Pack reads the same
    // direct dictionaries.
    std::map<int32_t, TPDFResources*> FByNumber;
    std::map<const TPDFReaderDictionary*, TPDFResources*> FByDictionary;
    std::map<std::string, TPDFResourcesPtr, std::less<>> FByID;
};

// The shared resources of an object's Resources entry: resources whose dictionary is the
// same object (or, for a direct dictionary, belongs to the same owner object; or, when the
// owner has no number either, is the same dictionary object) are one TPDFResources. None when the entry is missing or is not a dictionary. Without a
// repository, the resources are new and unshared.
TPDFResourcesPtr PDFGetResources(TPDFDocumentRepository* repository, TPDFDictionary* ownerDictionary);

// Registers the resources class.
void PDFRegisterResourcesClasses();

} // namespace quillan
