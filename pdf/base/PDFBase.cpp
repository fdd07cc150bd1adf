/*
 * Implements the PDF object model: scalar conversions, typed dictionary look-ups, stream decoding
 * and the map from object numbers to objects. The dictionary's Get methods read through
 * ResolveValue, so they see what a reference leads to, while its TryGet methods look at the stored
 * object itself. A stream and its dictionary point at each other, with only the stream's side
 * counted; stream data go from FRawData through decryption and then through FFilters, which
 * PopulateFilters has to build first. The repository keeps a number either as a compact location
 * in FLocations or as an object in FObjects, and FindEntry moves it from the first to the second
 * when it is first looked up.
 */
#include "PDFBase.h"
#include "PDFCrossReferenceTable.h"
#include "PDFEncryptionInfo.h"

#include "pdf/common/PDFExceptions.h"
#include "PDFStreamFilter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace quillan {

namespace {

[[noreturn]] void RaiseInvalidConversion()
{
    throw EPDFConvertError("Invalid type conversion");
}

[[noreturn]] void RaiseInvalidCast()
{
    throw EPDFConvertError("Invalid type cast");
}

// Accepts a null pointer and compares the exact kind, not the class: a TPDFInteger does not match
// otDouble and a TPDFName does not match otString, although both derive from the class of that
// kind.
bool IsKind(const TPDFBase* object, TPDFBaseType kind)
{
    return object && object->GetObjectType() == kind;
}

// A missing key and an explicit null object count as the same thing here, while the plain null
// checks in the numeric getters tell them apart.
bool IsNullOrMissing(const TPDFBase* object)
{
    return !object || object->GetObjectType() == otNull;
}

// The text as a number, when the whole text (spaces around it aside) spells one.
bool ParseNumberText(std::string_view text, double& value)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // std::from_chars takes a leading minus but no leading plus, so the plus is dropped by hand.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check rejects trailing characters, so "12.5" passes and "12pt" does not. The
    // isfinite check is needed because std::from_chars also reads "inf" and "nan".
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

} // namespace

// TPDFBase

double TPDFBase::GetDoubleValue() const
{
    // Reached by kinds that do not override the conversion, such as arrays, dictionaries and a
    // bare TPDFBase. TPDFNull does override it and gives 0.
    RaiseInvalidConversion();
}

int32_t TPDFBase::GetIntegerValue() const
{
    RaiseInvalidConversion();
}

bool TPDFBase::GetBooleanValue() const
{
    RaiseInvalidConversion();
}

int32_t TPDFNumericObject::GetIntegerValue() const
{
    // NaN has no integer to round to, so it is refused before rounding.
    if (std::isnan(FValue))
        RaiseInvalidConversion();
    return TPDFUtils::RoundToInteger(FValue);
}

double TPDFString::GetDoubleValue() const
{
    double value = 0;
    if (!ParseNumberText(FValue, value))
        throw EPDFConvertError("'" + FValue + "' is not a valid number");
    return value;
}

int32_t TPDFString::GetIntegerValue() const
{
    return TPDFUtils::RoundToInteger(GetDoubleValue());
}

// Letter case is ignored for the two words and other text has to be a number: "TRUE" gives true,
// "0.5" gives true, "0" gives false, and "yes" raises EPDFConvertError from GetDoubleValue.
bool TPDFString::GetBooleanValue() const
{
    std::string lower;
    for (char c : FValue)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (lower == "true")
        return true;
    if (lower == "false")
        return false;
    return GetDoubleValue() != 0;
}

// TPDFArray

TPDFBase* TPDFArray::Elements(int index) const
{
    if (index < 0 || index >= Count())
        throw EPDFIndexError("List index out of bounds (" + std::to_string(index) + ")");
    // The pointer is borrowed from the array and a reference is returned as it is; callers that
    // want its target pass it through ResolveValue, as GetDoubleArray does.
    return FElementList[static_cast<size_t>(index)].Get();
}

void TPDFArray::Add(TPDFBase* object)
{
    // The list holds a counted pointer, which is what lets the overloads below pass a fresh object
    // without keeping it. A null pointer is stored too, unlike in TPDFDictionary::Add.
    FElementList.emplace_back(object);
}

void TPDFArray::Add(int32_t value)
{
    Add(new TPDFInteger(value));
}

void TPDFArray::Add(double value)
{
    Add(new TPDFDouble(value));
}

void TPDFArray::Add(std::string text)
{
    Add(new TPDFString(std::move(text)));
}

// Two integers make one element, a reference: Add(7, 0) appends "7 0 R", not the numbers 7 and 0.
void TPDFArray::Add(int32_t number, int32_t generation)
{
    Add(new TPDFReference(number, generation));
}

// TPDFDictionary

TPDFBase* TPDFDictionary::GetStoredObject(std::string_view key) const
{
    return FObjects.Find(key);
}

TPDFArray* TPDFDictionary::GetArray(std::string_view key) const
{
    TPDFBase* object = GetObject(key);
    // A value of another kind gives null just as a missing key does; GetStream and GetRectangle
    // raise instead.
    return IsKind(object, otArray) ? static_cast<TPDFArray*>(object) : nullptr;
}

TPDFArray* TPDFDictionary::GetArray(std::string_view key, std::string_view alternativeKey) const
{
    TPDFArray* array = GetArray(key);
    // The alternative key is also tried when the first key holds something other than an array.
    return array ? array : GetArray(alternativeKey);
}

TPDFDictionary* TPDFDictionary::GetDictionary(std::string_view key) const
{
    TPDFBase* object = GetObject(key);
    return IsKind(object, otDictionary) ? static_cast<TPDFDictionary*>(object) : nullptr;
}

TPDFStream* TPDFDictionary::GetStream(std::string_view key) const
{
    TPDFBase* object = GetObject(key);
    if (IsNullOrMissing(object))
        return nullptr;
    if (object->GetObjectType() == otStream)
        return static_cast<TPDFStream*>(object);
    // A stream's dictionary can stand in for the stream, since FStreamRef leads back to it. A
    // dictionary that belongs to no stream falls through to the exception.
    if (object->GetObjectType() == otDictionary && static_cast<TPDFDictionary*>(object)->FStreamRef)
        return static_cast<TPDFDictionary*>(object)->FStreamRef;
    RaiseInvalidCast();
}

bool TPDFDictionary::GetBoolean(std::string_view key, bool defaultValue) const
{
    TPDFBase* object = GetObject(key);
    // The default covers only a missing object. A TPDFNull value gives false, and a value that
    // cannot be converted, such as an array, raises EPDFConvertError.
    return object ? object->GetBooleanValue() : defaultValue;
}

int32_t TPDFDictionary::GetInteger(std::string_view key, int32_t defaultValue) const
{
    TPDFBase* object = GetObject(key);
    return object ? object->GetIntegerValue() : defaultValue;
}

int32_t TPDFDictionary::GetInteger(std::string_view key, std::string_view alternativeKey) const
{
    int32_t value = GetInteger(key, PDFInvalidValue);
    // PDFInvalidValue doubles as the mark for "missing", so a stored value equal to it also leads
    // to the alternative key.
    return value != PDFInvalidValue ? value : GetInteger(alternativeKey, PDFInvalidValue);
}

double TPDFDictionary::GetDouble(std::string_view key, double defaultValue) const
{
    TPDFBase* object = GetObject(key);
    return object ? object->GetDoubleValue() : defaultValue;
}

std::vector<double> TPDFDictionary::GetDoubleArray(std::string_view key) const
{
    std::vector<double> values;
    if (TPDFArray* array = GetArray(key)) {
        values.reserve(static_cast<size_t>(array->Count()));
        // Numbers stored indirectly are legal, so elements are seen through references too.
        for (int i = 0; i < array->Count(); ++i)
            values.push_back(TPDFUtils::ConvertToDouble(ResolveValue(array->Elements(i))));
    }
    return values;
}

std::unique_ptr<std::vector<double>> TPDFDictionary::CreateNumericList(std::string_view key) const
{
    // Null and an empty list differ: null means the key holds no array, while an array without
    // elements gives an empty list.
    if (!GetArray(key))
        return nullptr;
    return std::make_unique<std::vector<double>>(GetDoubleArray(key));
}

TRectF TPDFDictionary::GetRectangle(std::string_view key) const
{
    TPDFBase* object = GetObject(key);
    if (!object)
        return {};
    if (object->GetObjectType() != otArray)
        RaiseInvalidCast();
    std::vector<double> values = GetDoubleArray(key);
    // An array that is too short gives an empty rectangle rather than an exception, and elements
    // after the fourth are ignored.
    if (values.size() < 4)
        return {};
    return TPDFUtils::MakeRectF(values[0], values[1], values[2], values[3]);
}

TRectF TPDFDictionary::GetRectangle(std::string_view key, const TRectF& defaultValue) const
{
    // The default depends on the key alone. A key that is present with a three-element array gives
    // the empty rectangle, not the default.
    return Contains(key) ? GetRectangle(key) : defaultValue;
}

std::string TPDFDictionary::GetBytes(std::string_view key) const
{
    TPDFBase* object = GetObject(key);
    if (IsNullOrMissing(object))
        return {};
    if (object->GetObjectType() != otString && object->GetObjectType() != otName)
        RaiseInvalidCast();
    // The cast holds for names as well, because TPDFName derives from TPDFString.
    return static_cast<TPDFString*>(object)->FValue;
}

std::string TPDFDictionary::GetString(std::string_view key) const
{
    return TPDFUtils::ConvertToStr(GetBytes(key));
}

std::string TPDFDictionary::GetString(std::string_view key, std::string_view defaultValue) const
{
    std::string text = GetString(key);
    // A string that is present but empty is replaced by the default too.
    return text.empty() ? std::string(defaultValue) : text;
}

std::string TPDFDictionary::GetTextString(std::string_view key) const
{
    return TPDFUtils::ConvertToText(GetBytes(key));
}

double TPDFDictionary::GetDate(std::string_view key) const
{
    TPDFBase* object = GetObject(key);
    // Dates are read leniently: a value of the wrong kind gives PDFInvalidDate, where GetBytes
    // would raise.
    if (!IsKind(object, otString) && !IsKind(object, otName))
        return PDFInvalidDate;
    return TPDFUtils::ConvertToDate(TPDFUtils::ConvertToText(static_cast<TPDFString*>(object)->FValue));
}

bool TPDFDictionary::TryGetObject(std::string_view key, TPDFBase*& value) const
{
    value = FObjects.Find(key);
    // Contains is consulted only when Find gave null, to tell a key stored without an object from
    // a key that is absent.
    return value || FObjects.Contains(key);
}

bool TPDFDictionary::TryGetArray(std::string_view key, TPDFArray*& value) const
{
    TPDFBase* object = nullptr;
    bool present = TryGetObject(key, object);
    value = IsKind(object, otArray) ? static_cast<TPDFArray*>(object) : nullptr;
    // The result reports that the key exists, not that the kind matched. A reference to an array
    // gives true with a null value, so callers have to test value as well. The boolean and stream
    // variants behave the same way.
    return present;
}

bool TPDFDictionary::TryGetBoolean(std::string_view key, TPDFBoolean*& value) const
{
    TPDFBase* object = nullptr;
    bool present = TryGetObject(key, object);
    value = IsKind(object, otBoolean) ? static_cast<TPDFBoolean*>(object) : nullptr;
    return present;
}

bool TPDFDictionary::TryGetStream(std::string_view key, TPDFStream*& value) const
{
    TPDFBase* object = nullptr;
    bool present = TryGetObject(key, object);
    value = IsKind(object, otStream) ? static_cast<TPDFStream*>(object) : nullptr;
    return present;
}

bool TPDFDictionary::TryGetReference(std::string_view key, int32_t& number) const
{
    TPDFBase* object = nullptr;
    bool present = TryGetObject(key, object);
    // The number is taken from whatever object is stored, without checking that it is a reference;
    // an object that was never given a number yields PDFInvalidValue.
    number = object ? object->FNumber : PDFInvalidValue;
    return present;
}

void TPDFDictionary::Add(std::string_view key, TPDFBase* value)
{
    // A null value is ignored, so an entry already stored under the key stays; Remove is the way
    // to drop it.
    if (value)
        FObjects.Set(key, value);
}

void TPDFDictionary::Add(std::string_view key, int32_t value)
{
    Add(key, new TPDFInteger(value));
}

void TPDFDictionary::Add(std::string_view key, double value)
{
    // This overload stores the base class while TPDFArray::Add stores a TPDFDouble; both report
    // otDouble, so code that tests the kind sees no difference.
    Add(key, new TPDFNumericObject(value));
}

// A string literal would convert to bool in preference to std::string and end up here, which is
// why the class also has a const char* overload.
void TPDFDictionary::Add(std::string_view key, bool value)
{
    Add(key, new TPDFBoolean(value));
}

void TPDFDictionary::Add(std::string_view key, std::string text)
{
    Add(key, new TPDFString(std::move(text)));
}

void TPDFDictionary::Add(std::string_view key, const TRectF& rectangle)
{
    auto* array = new TPDFArray();
    // The order is left, bottom, right, top, as in a PDF rectangle array, so the corner with the
    // lower coordinates comes first.
    array->Add(static_cast<double>(rectangle.Left));
    array->Add(static_cast<double>(rectangle.Bottom));
    array->Add(static_cast<double>(rectangle.Right));
    array->Add(static_cast<double>(rectangle.Top));
    Add(key, array);
}

void TPDFDictionary::Remove(std::string_view key)
{
    FObjects.Remove(key);
}

// TPDFStream

TPDFStream::TPDFStream() : TPDFStream(new TPDFDictionary()) {}

TPDFStream::TPDFStream(TPDFDictionary* dictionary, std::string rawData) : FRawData(std::move(rawData))
{
    SetDictionary(dictionary);
}

TPDFStream::~TPDFStream()
{
    // The dictionary is counted and may outlive the stream, so its uncounted back pointer has to
    // be cleared. The comparison leaves it alone if the dictionary has since been given to another
    // stream.
    if (FDictionary && FDictionary->FStreamRef == this)
        FDictionary->FStreamRef = nullptr;
}

void TPDFStream::SetDictionary(TPDFDictionary* dictionary)
{
    // The old dictionary is detached before the change, while FDictionary still points at it.
    // Setting the same dictionary again works too: its back pointer is cleared here and restored
    // below.
    if (FDictionary && FDictionary->FStreamRef == this)
        FDictionary->FStreamRef = nullptr;
    PDFChangeValue(dictionary, FDictionary);
    if (FDictionary)
        FDictionary->FStreamRef = this;
}

const std::string& TPDFStream::GetRawData()
{
    // Rendering threads may reach the same stream at once; it is decrypted exactly once.
    std::call_once(FDecryptOnce, [this] {
        // FEncryptionInfo is tested first because IsClearMetadata uses it unchecked. It and
        // FNumber have to be set before the first call, since a later one skips this block. If
        // Decrypt throws, std::call_once does not count the call as done, FRawData is unchanged
        // and the next caller tries again.
        if (FEncryptionInfo && !FIsDecrypted && !IsClearMetadata())
            FRawData = FEncryptionInfo->Decrypt(FRawData, FNumber);
        FIsDecrypted = true;
    });
    return FRawData;
}

// May be called only when FEncryptionInfo is set. If the document encrypts its metadata, no stream
// is exempt; otherwise just those whose Type is the name Metadata are.
bool TPDFStream::IsClearMetadata() const
{
    if (!FDictionary || FEncryptionInfo->GetEncryptMetadata())
        return false;
    TPDFBase* type = FDictionary->GetObject("Type");
    return IsKind(type, otName) && static_cast<TPDFName*>(type)->FValue == "Metadata";
}

std::string TPDFStream::GetUncompressedData()
{
    if (FHasBrokenFilter)
        return {};
    // Works on a copy, so FRawData keeps the undecoded bytes and decoding can be repeated. With
    // FFilters empty, including when PopulateFilters has not run, the copy is returned as it is.
    std::string data = GetRawData();
    for (const auto& filter : FFilters)
        data = filter->Decode(data);
    return data;
}

void TPDFStream::DecodeTo(IPDFByteSink& sink)
{
    if (FHasBrokenFilter)
        return;
    std::string data = GetRawData();
    // Without this branch FFilters.back() below would be called on an empty vector.
    if (FFilters.empty()) {
        sink.Write(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        return;
    }
    // Every filter but the last decodes into memory, and only the last one writes to the sink.
    // With three filters the loop runs for 0 and 1; with one filter it does not run at all.
    for (size_t i = 0; i + 1 < FFilters.size(); ++i)
        data = FFilters[i]->Decode(data);
    FFilters.back()->DecodeTo(data, sink);
}

void TPDFStream::PopulateFilters()
{
    FFilters.clear();
    FHasBrokenFilter = false;
    try {
        // Filters are added one at a time, so a refusal can leave the first part of the chain in
        // place. The handler empties it, and FHasBrokenFilter then keeps an empty list from being
        // taken for unfiltered data.
        AddFiltersFromDictionary();
    } catch (const EPDFAbortException&) {
        // Parameters a filter refuses make its output empty, like any other format error of
        // a filter; the stream object itself stays readable.
        FFilters.clear();
        FHasBrokenFilter = true;
    }
}

void TPDFStream::AddFiltersFromDictionary()
{
    if (!FDictionary)
        return;
    TPDFBase* filter = FDictionary->GetObject("Filter");
    if (!filter)
        return;
    // Gives a pointer into the object's own text, or null for any kind other than a name or
    // string; such entries add no filter.
    auto filterName = [](const TPDFBase* object) -> const std::string* {
        if (IsKind(object, otName) || IsKind(object, otString))
            return &static_cast<const TPDFString*>(object)->FValue;
        return nullptr;
    };
    if (filter->GetObjectType() != otArray) {
        if (const std::string* name = filterName(filter))
            FFilters.push_back(PDFCreateStreamFilter(*name, FDictionary->GetObject("DecodeParms")));
        return;
    }
    auto* filters = static_cast<TPDFArray*>(filter);
    TPDFArray* parameterList = FDictionary->GetArray("DecodeParms");
    for (int i = 0; i < filters->Count(); ++i) {
        const std::string* name = filterName(FDictionary->ResolveValue(filters->Elements(i)));
        // The index still advances past a skipped entry, so later filters keep the parameters at
        // their own positions.
        if (!name)
            continue;
        TPDFBase* parameters = nullptr;
        if (parameterList && parameterList->Count() > 0)
            parameters = FDictionary->ResolveValue(parameterList->Elements(std::min(i, parameterList->Count() - 1)));
        // A parameter list shorter than the filter list has its last entry reused: with three
        // filters and two entries, the filters at 0, 1 and 2 get entries 0, 1 and 1.
        FFilters.push_back(PDFCreateStreamFilter(*name, parameters));
    }
}

// TPDFCustomRepository

TPDFCustomRepository::TPDFCustomRepository() : FLocations(std::make_unique<TPDFCrossReferenceTable>()) {}

// Defined here because the header only forward-declares TPDFCrossReferenceTable, and destroying
// the std::unique_ptr needs the complete type.
TPDFCustomRepository::~TPDFCustomRepository() = default;

// Although const, a look-up can change both containers, since it turns a location into an entry
// object. Callers therefore cannot treat it, or PeekEntry, as a pure read.
TPDFBase* TPDFCustomRepository::FindEntry(int32_t number) const
{
    auto found = FObjects.find(number);
    if (found != FObjects.end())
        return found->second.Get();
    const TPDFLocation* location = FLocations->Find(number);
    if (!location)
        return nullptr;
    TPDFBasePtr entry;
    if (location->FKind == lkElement) {
        // For an element, FValue is the object stream's number and FSecond the position inside it.
        // Values 12 and 3 give an entry with FNumber 12 and FIndex 3, so FNumber is not the number
        // looked up.
        entry = MakePDF<TPDFStreamElement>(static_cast<int32_t>(location->FValue), location->FSecond);
    } else {
        auto reference = MakePDF<TPDFReference>(number, location->FSecond);
        reference->FIsFree = location->FKind == lkFree;
        reference->FIsSlot = location->FKind == lkSlot;
        // Only an entry in use has a file offset in FValue; for other kinds the value is not
        // carried over.
        reference->FOffset = reference->FIsSlot ? location->FValue : 0;
        entry = reference;
    }
    // Erasing follows the last use of location and keeps the number from being held in both
    // containers.
    FLocations->Erase(number);
    return FObjects.emplace(number, std::move(entry)).first->second.Get();
}

std::vector<int32_t> TPDFCustomRepository::GetEntryNumbers() const
{
    std::vector<int32_t> numbers;
    numbers.reserve(FObjects.size());
    for (const auto& entry : FObjects)
        numbers.push_back(entry.first);
    // Nothing has to be filtered for duplicates, as no number is in both containers. The caller
    // gets a copy and may look entries up while walking it, even though that moves them.
    FLocations->ForEachNumber([&numbers](int32_t number) { numbers.push_back(number); });
    return numbers;
}

TPDFBasePtr TPDFCustomRepository::ResolveObject(int32_t number)
{
    // This base version returns the entry unresolved, so for a number still known only by its
    // location the typed getters below find no matching kind.
    return TPDFBasePtr(FindEntry(number));
}

TPDFPtr<TPDFArray> TPDFCustomRepository::GetArray(int32_t number)
{
    TPDFBasePtr object = ResolveObject(number);
    return IsKind(object.Get(), otArray) ? TPDFPtr<TPDFArray>(static_cast<TPDFArray*>(object.Get())) : nullptr;
}

TPDFPtr<TPDFDictionary> TPDFCustomRepository::GetDictionary(int32_t number)
{
    TPDFBasePtr object = ResolveObject(number);
    if (IsKind(object.Get(), otDictionary))
        return TPDFPtr<TPDFDictionary>(static_cast<TPDFDictionary*>(object.Get()));
    if (IsKind(object.Get(), otStream))
        return TPDFPtr<TPDFDictionary>(static_cast<TPDFStream*>(object.Get())->GetDictionary());
    return nullptr;
}

TPDFPtr<TPDFStream> TPDFCustomRepository::GetStream(int32_t number)
{
    TPDFBasePtr object = ResolveObject(number);
    if (IsKind(object.Get(), otStream))
        return TPDFPtr<TPDFStream>(static_cast<TPDFStream*>(object.Get()));
    // The result is empty for a dictionary that belongs to no stream, as its FStreamRef is null.
    if (IsKind(object.Get(), otDictionary))
        return TPDFPtr<TPDFStream>(static_cast<TPDFDictionary*>(object.Get())->FStreamRef);
    return nullptr;
}

int32_t TPDFCustomRepository::GetInteger(int32_t number)
{
    TPDFBasePtr object = ResolveObject(number);
    if (!object)
        return PDFInvalidValue;
    // No conversion is made here, unlike in TPDFDictionary::GetInteger: a real number such as 5.0
    // raises.
    if (object->GetObjectType() != otInteger)
        RaiseInvalidCast();
    return static_cast<TPDFInteger*>(object.Get())->FIntegerValue;
}

bool TPDFCustomRepository::Add(int32_t number, TPDFBasePtr object, bool canReplace)
{
    // A number with a location has no object in FObjects, so once the location is erased the
    // insertion below succeeds.
    if (FLocations->Find(number)) {
        if (!canReplace)
            return false;
        FLocations->Erase(number);
    }
    auto [found, inserted] = FObjects.try_emplace(number, object);
    if (inserted)
        return true;
    // Adding the object already stored is reported as false and changes nothing; going on would
    // put an object that is still in use on the retired list.
    if (!canReplace || found->second == object)
        return false;
    Retire(std::move(found->second));
    found->second = std::move(object);
    return true;
}

bool TPDFCustomRepository::AddLocation(int32_t number, const TPDFLocation& location, bool canReplace)
{
    // With canReplace false the first entry for a number wins, whichever container holds it. With
    // it true a stored object leaves the map before the location is set, so the number is again
    // looked up from the file.
    if (auto found = FObjects.find(number); found != FObjects.end()) {
        if (!canReplace)
            return false;
        Retire(std::move(found->second));
        FObjects.erase(found);
    } else if (!canReplace && FLocations->Find(number)) {
        return false;
    }
    FLocations->Set(number, location);
    return true;
}

bool TPDFCustomRepository::IsUnresolvedEntry(const TPDFBase* entry)
{
    if (!entry)
        return true;
    switch (entry->GetObjectType()) {
    case otStreamElement:
    case otIndirectObject:
        return true;
    case otIndirectReference: {
        auto* reference = static_cast<const TPDFReference*>(entry);
        // A reference with neither flag is a parsed object whose value happens to be a reference,
        // so it counts as resolved. Stream elements derive from TPDFReference but report their own
        // kind and are caught above.
        return reference->FIsSlot || reference->FIsFree;
    }
    default:
        return false;
    }
}

int32_t TPDFCustomRepository::GetMaxObjectNumber() const
{
    int32_t highest = FLocations->GetMaxNumber();
    // The map has no order, so each call walks every stored object.
    for (const auto& entry : FObjects)
        highest = std::max(highest, entry.first);
    return highest;
}

void TPDFCustomRepository::Retire(TPDFBasePtr object)
{
    // Locations and raw bodies are not handed out, so they are released at once. Parsed objects
    // collect in FRetired until Clear, which means repeated replacement adds to memory use.
    if (!IsUnresolvedEntry(object.Get()))
        FRetired.push_back(std::move(object));
}

void TPDFCustomRepository::Remove(int32_t number)
{
    FLocations->Erase(number);
    auto found = FObjects.find(number);
    if (found == FObjects.end())
        return;
    Retire(std::move(found->second));
    FObjects.erase(found);
}

void TPDFCustomRepository::RemoveAllButStreamElements()
{
    FLocations->EraseIf([](const TPDFLocation& location) { return location.FKind != lkElement; });
    std::erase_if(FObjects, [this](auto& entry) {
        if (IsKind(entry.second.Get(), otStreamElement))
            return false;
        // The pointer can be moved out inside the predicate because the entry is erased as soon as
        // true is returned.
        Retire(std::move(entry.second));
        return true;
    });
}

void TPDFCustomRepository::RemoveUnresolvedEntries()
{
    FLocations->EraseIf([](const TPDFLocation& location) { return location.FKind != lkElement; });
    std::erase_if(FObjects, [](const auto& entry) {
        // Stream elements count as unresolved and so need the explicit exception. What is erased
        // here holds no parsed object, which is why nothing is retired.
        return IsUnresolvedEntry(entry.second.Get()) && !IsKind(entry.second.Get(), otStreamElement);
    });
}

void TPDFCustomRepository::Clear()
{
    FLocations->Clear();
    FObjects.clear();
    // From here on, a plain pointer to a retired object is valid only if something else still
    // holds a count on that object.
    FRetired.clear();
}

} // namespace quillan
