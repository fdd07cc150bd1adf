#include "PDFResources.h"
#include "pdf/common/PDFRandomIdentifier.h"

#include "pdf/base/PDFDocumentRepository.h"


namespace quillan {

namespace {


// A version-4 GUID in its usual braced text form.
std::string NewGUIDText()
{
    return PDFGUIDToText(PDFNewGUID());
}

TPDFPtr<TPDFSharedResources> GetSharedTable(TPDFDocumentRepository* repository)
{
    // Looking and storing happen under one lock, so two threads cannot each install a table of
    // their own.
    std::lock_guard lock(repository->GetLock());
    if (auto* table = dynamic_cast<TPDFSharedResources*>(repository->GetSharedResources()))
        return TPDFPtr<TPDFSharedResources>(table);
    auto table = MakePDF<TPDFSharedResources>();
    repository->SetSharedResources(table.Get());
    return table;
}

bool IsValidNumber(int32_t number)
{
    return number != PDFInvalidValue && number > 0;
}

} // namespace

// ---------------------------------------------------------------------------------------
// TPDFObjectList

TPDFObjectList::TPDFObjectList(std::string resourceKey, std::string prefix, std::string entryKey, bool referencesOnly)
    : FResourceKey(std::move(resourceKey)), FEntryKey(std::move(entryKey)), FReferencesOnly(referencesOnly),
      FNames(std::move(prefix))
{
}

// Makes one deferred entry per name without building the resource itself, so a damaged or unused
// resource costs nothing until it is looked up.
void TPDFObjectList::ReadProperties(TPDFReaderDictionary* dictionary)
{
    // Kept beyond the read because GetNewName passes it on when it asks for a name.
    FDictionary = dictionary;
    FItems.clear();
    if (!dictionary)
        return;
    for (const auto& [name, stored] : dictionary->GetObjects()) {
        bool isReference = stored && stored->GetObjectType() == otIndirectReference;
        // In a list that takes references only, a value written in place gets no entry, so its
        // name is not found.
        if (FReferencesOnly && !isReference)
            continue;
        TPDFDeferredObjectInfo info;
        info.Name = name;
        info.Key = FEntryKey;
        info.Number = dictionary->GetObjectNumber(name);
        // An XObject is built from its own dictionary, the other kinds from the value under
        // their name in this dictionary.
        info.SourceObject = FReferencesOnly ? stored : TPDFBasePtr(dictionary);
        auto entry = MakePDF<TPDFDeferredObject>(std::move(info));
        entry->SetRepository(FRepository);
        // Entries belong to the resources, which outlive the lists (a list may be packed
        // while an object built from it is still in use).
        entry->SetOwner(FOwner);
        FItems.emplace(name, entry);
    }
}

// Returns the entry as stored, possibly still deferred; TPDFResources::Lookup does the resolving
// after it has released its lock.
TPDFObjectPtr TPDFObjectList::FindEntry(std::string_view name) const
{
    auto found = FItems.find(name);
    return found == FItems.end() ? nullptr : found->second;
}

// An object may be stored under its name directly or be the result of a deferred entry, so both
// are compared. An empty string means that it is not in the list.
std::string TPDFObjectList::FindName(const TPDFObject* object) const
{
    if (!object)
        return {};
    for (const auto& [name, entry] : FItems) {
        if (entry.Get() == object)
            return name;
        if (auto* deferred = dynamic_cast<TPDFDeferredObject*>(entry.Get()); deferred && deferred->PeekResolvedObject().Get() == object)
            return name;
    }
    return {};
}

// Added entries are stored in FItems and not in the dictionary, so a proposed name must be checked
// against FItems too. The loop ends only if FNames proposes a different name after a refusal.
std::string TPDFObjectList::GetNewName()
{
    for (;;) {
        std::string name = FNames.GetNewName(FDictionary.Get());
        if (FItems.find(name) == FItems.end())
            return name;
    }
}

// Replaces an entry that already has the name, which CopyFrom relies on; AddObject calls it with
// an unused name.
void TPDFObjectList::SetEntry(const std::string& name, TPDFObject* entry)
{
    FItems[name] = TPDFObjectPtr(entry);
}

// Adding an object that the list already holds returns its present name, so repeated use of one
// font does not pile up entries. No object gives an empty name.
std::string TPDFObjectList::AddObject(TPDFObject* object)
{
    if (!object)
        return {};
    std::string name = FindName(object);
    if (name.empty()) {
        name = GetNewName();
        SetEntry(name, object);
    }
    return name;
}

// ---------------------------------------------------------------------------------------
// TPDFResources

TPDFResources::TPDFResources() : FID(NewGUIDText())
{
}

// Only remembers the dictionary; the lists are left to GetList.
void TPDFResources::ReadProperties(TPDFReaderDictionary* dictionary)
{
    std::lock_guard lock(FLock);
    FDictionary = dictionary;
}

// Returns the list held in the field, building it under the lock when the field is empty. A kind
// that the dictionary lacks is read from none and gives an empty list. The result is a counted
// pointer, so a caller can go on using the list while Pack clears the field.
template <class TList>
TPDFPtr<TList> TPDFResources::GetList(TPDFPtr<TList>& field)
{
    std::lock_guard lock(FLock);
    if (!field) {
        auto list = MakePDF<TList>();
        list->SetRepository(FRepository);
        list->SetOwner(this);
        TPDFReaderDictionary* kind = FDictionary ? FDictionary->GetDictionary(list->GetResourceKey()) : nullptr;
        list->Read(kind);
        field = list;
    }
    return field;
}

template <class TList>
TPDFObjectPtr TPDFResources::Lookup(TPDFPtr<TList>& field, std::string_view name)
{
    // Declared outside the block so that the entry survives the lock and a Pack that drops its
    // list meanwhile. An unknown name leaves it empty, and then the cast fails and none is
    // returned.
    TPDFObjectPtr entry;
    {
        std::lock_guard lock(FLock);
        entry = GetList(field)->FindEntry(name);
    }
    // Built outside the resources' lock: building takes the repository's lock, and other
    // threads may hold that one while they ask for resources.
    if (auto* deferred = dynamic_cast<TPDFDeferredObject*>(entry.Get()))
        return deferred->GetResolvedObject();
    return entry;
}

template <class TList>
std::string TPDFResources::Add(TPDFPtr<TList>& field, TPDFObject* object)
{
    // Covers the search, the choice of a name and the storing together; otherwise two threads
    // could be given the same new name.
    std::lock_guard lock(FLock);
    return GetList(field)->AddObject(object);
}

// The source must come from GetList, which makes the resources its owner: the unchecked cast below
// depends on it. The entries are shared, not duplicated, and keep their first owner.
template <class TList>
void TPDFResources::CopyFrom(TPDFPtr<TList>& field, TPDFPtr<TList> source)
{
    TPDFObjectList::TItemMap items;
    {
        // The source list belongs to other resources: copy its entries under their lock, then
        // store them under ours, so that the two locks are never held together.
        auto* owner = static_cast<TPDFResources*>(source->GetOwner());
        std::lock_guard lock(owner->FLock);
        items = source->GetItems();
    }
    std::lock_guard lock(FLock);
    TPDFPtr<TList> list = GetList(field);
    // On equal names the entry copied from the source replaces the one here.
    for (const auto& [name, entry] : items)
        list->SetEntry(name, entry.Get());
}

// The kinds are built separately, so asking for a font does not read the patterns or shadings.
TPDFPtr<TPDFFonts> TPDFResources::GetFonts() { return GetList(FFonts); }
TPDFPtr<TPDFXObjects> TPDFResources::GetXObjects() { return GetList(FXObjects); }
TPDFPtr<TPDFColorSpaces> TPDFResources::GetColorSpaces() { return GetList(FColorSpaces); }
TPDFPtr<TPDFPatterns> TPDFResources::GetPatterns() { return GetList(FPatterns); }
TPDFPtr<TPDFShadings> TPDFResources::GetShadings() { return GetList(FShadings); }
TPDFPtr<TPDFGraphicsStateParametersList> TPDFResources::GetGraphicsStateParametersList() { return GetList(FGraphicsStateParametersList); }

// These return the finished object instead of the list, building it at the first lookup of the
// name.
TPDFObjectPtr TPDFResources::GetFont(std::string_view name) { return Lookup(FFonts, name); }
TPDFObjectPtr TPDFResources::GetXObject(std::string_view name) { return Lookup(FXObjects, name); }
TPDFObjectPtr TPDFResources::GetColorSpace(std::string_view name) { return Lookup(FColorSpaces, name); }
TPDFObjectPtr TPDFResources::GetPattern(std::string_view name) { return Lookup(FPatterns, name); }
TPDFObjectPtr TPDFResources::GetShading(std::string_view name) { return Lookup(FShadings, name); }
TPDFObjectPtr TPDFResources::GetGraphicsStateParameters(std::string_view name) { return Lookup(FGraphicsStateParametersList, name); }

std::string TPDFResources::AddFont(TPDFObject* font) { return Add(FFonts, font); }
std::string TPDFResources::AddPattern(TPDFObject* pattern) { return Add(FPatterns, pattern); }
std::string TPDFResources::AddGraphicsStateParameters(TPDFObject* parameters) { return Add(FGraphicsStateParametersList, parameters); }

// Adds an XObject known only by its object number, deferred like the entries read from the file.
// Unlike Add it does not search for an earlier entry, so calling it twice with one number gives
// two names.
std::string TPDFResources::AddXObject(int32_t number)
{
    if (!IsValidNumber(number))
        return {};
    // The name is unused only as long as nobody else adds to the list, so the lock is kept until
    // SetEntry has stored it.
    std::lock_guard lock(FLock);
    TPDFPtr<TPDFXObjects> list = GetList(FXObjects);
    TPDFDeferredObjectInfo info;
    info.Name = list->GetNewName();
    info.Key = "Subtype";
    info.Number = number;
    info.SourceObject = MakePDF<TPDFReference>(number, 0);
    // Copied now because the next line moves the info away.
    std::string name = info.Name;
    auto entry = MakePDF<TPDFDeferredObject>(std::move(info));
    entry->SetRepository(FRepository);
    entry->SetOwner(this);
    list->SetEntry(name, entry.Get());
    return name;
}

// Takes over entries of the other resources, which win on equal names. Each argument is a list
// obtained under the other's lock, and that lock is free again before CopyFrom starts.
void TPDFResources::Append(TPDFResources* other)
{
    if (!other || other == this)
        return;
    CopyFrom(FFonts, other->GetFonts());
    CopyFrom(FGraphicsStateParametersList, other->GetGraphicsStateParametersList());
    CopyFrom(FXObjects, other->GetXObjects());
    CopyFrom(FColorSpaces, other->GetColorSpaces());
}

// Frees the lists when nobody but the caller's holder uses these resources. Shared ones have one
// more reference from the table, hence the limit of 2: one page plus the table makes 2 and packs,
// two pages plus the table make 3 and everything stays.
void TPDFResources::Pack()
{
    TPDFPtr<TPDFObjectList> dropped[6];
    {
        std::lock_guard lock(FLock);
        // Lists in use by another holder (a second page, a form being drawn) stay.
        if (GetReferenceCount() > (FShared ? 2 : 1))
            return;
        // The moves must leave the fields empty, because an empty field is what makes GetList
        // build the list again.
        dropped[0] = std::move(FFonts);
        dropped[1] = std::move(FXObjects);
        dropped[2] = std::move(FColorSpaces);
        dropped[3] = std::move(FPatterns);
        dropped[4] = std::move(FShadings);
        dropped[5] = std::move(FGraphicsStateParametersList);
    }
    // The lists and the objects built from them die here, outside the lock.
}

// ---------------------------------------------------------------------------------------
// Shared resources

TPDFResourcesPtr TPDFSharedResources::Get(TPDFDocumentRepository* repository, TPDFReaderDictionary* dictionary, int32_t number)
{
    // Held from the search to the registration, so that two owners asking at once for the same
    // number get one object.
    std::lock_guard lock(FLock);
    bool numbered = IsValidNumber(number);
    if (numbered) {
        // Two pages that both refer to object 12 for their Resources end up here with the same
        // object, and so with the same built fonts and images.
        auto found = FByNumber.find(number);
        if (found != FByNumber.end())
            return TPDFResourcesPtr(found->second);
    } else if (dictionary) {
        // A direct dictionary whose owner has no number (a font written out in a Font
        // dictionary, say): the owner is built again each time its page is, from the same
        // parsed dictionary, and must find the resources it had rather than add new ones.
        auto found = FByDictionary.find(dictionary);
        if (found != FByDictionary.end())
            return TPDFResourcesPtr(found->second);
    }
    auto resources = MakePDF<TPDFResources>();
    resources->SetRepository(repository);
    resources->Read(dictionary);
    // Goes together with the entry in FByID below: Pack allows for that extra reference only when
    // this is set.
    resources->SetShared(true);
    FByID.emplace(resources->GetID(), resources);
    if (numbered)
        FByNumber.emplace(number, resources.Get());
    else if (dictionary)
        FByDictionary.emplace(dictionary, resources.Get());
    return resources;
}

int TPDFSharedResources::GetCount()
{
    std::lock_guard lock(FLock);
    // FByID is the table to count, since resources enter it whether they have a number or not.
    return static_cast<int>(FByID.size());
}

TPDFResourcesPtr PDFGetResources(TPDFDocumentRepository* repository, TPDFDictionary* ownerDictionary)
{
    TPDFBase* stored = nullptr;
    // Fetches the value as it is stored, since the reference and its number are needed below;
    // GetObject then gives the dictionary it leads to.
    if (!ownerDictionary || !ownerDictionary->TryGetObject("Resources", stored) || !stored)
        return nullptr;
    auto* dictionary = dynamic_cast<TPDFReaderDictionary*>(ownerDictionary->GetObject("Resources"));
    if (!dictionary)
        return nullptr;

    // Resources are shared by the number of their dictionary; a direct dictionary belongs to
    // its owner object, or to the stream whose dictionary the owner is.
    int32_t number = PDFInvalidValue;
    // The reference's own number comes first, then the owner's, then that of the owner's stream.
    // Resources given as a reference to object 12 are shared as 12; written directly into page
    // object 7 they are shared as 7.
    if (stored->GetObjectType() == otIndirectReference)
        number = stored->FNumber;
    else if (IsValidNumber(ownerDictionary->FNumber))
        number = ownerDictionary->FNumber;
    else if (ownerDictionary->FStreamRef)
        number = ownerDictionary->FStreamRef->FNumber;

    // Without a repository there is no table to share through. Each call makes separate resources,
    // and as they are not marked shared, Pack expects a single reference.
    if (!repository) {
        auto resources = MakePDF<TPDFResources>();
        resources->Read(dictionary);
        return resources;
    }
    // The repository's lock is released inside GetSharedTable before Get takes the table's own
    // lock, so this call does not hold both.
    return GetSharedTable(repository)->Get(repository, dictionary, number);
}

void PDFRegisterResourcesClasses()
{
    PDFRegisterDocumentObjectClass<TPDFResources>("Resources");
}

} // namespace quillan
