#pragma once

#include "pdf/common/PDFGeometry.h"
#include "PDFObjectMap.h"
#include "pdf/common/PDFReferencedObject.h"
#include "PDFUtils.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillan {

class IPDFByteSink;
class IPDFEncryptionInfo;

enum TPDFBaseType : uint8_t {
    otArray = 0,
    otBoolean = 1,
    otDouble = 2,
    otCommand = 3,
    otCommandName = 4,
    otDictionary = 5,
    otIndirectReference = 6,
    otIndirectObject = 7,
    otInteger = 8,
    otName = 9,
    otNull = 10,
    otStream = 11,
    otString = 12,
    otComment = 13,
    otStreamElement = 14,
    otObjectStream = 15,
};

class TPDFCustomRepository;
class TPDFCrossReferenceTable;
struct TPDFLocation;
class TPDFCustomStreamFilter;
class TPDFDictionary;
class TPDFStream;

// Root of every object read from a PDF file. A bare TPDFBase is a null object.
class TPDFBase : public TPDFReferencedObject {
public:
    int32_t FNumber = PDFInvalidValue;
    int32_t FGeneration = PDFInvalidValue;

    virtual TPDFBaseType GetObjectType() const { return otNull; }

    // Conversions used by the typed getters: they convert the stored value without checking
    // its kind, and raise EPDFConvertError for a value that cannot be converted.
    virtual double GetDoubleValue() const;
    virtual int32_t GetIntegerValue() const;
    virtual bool GetBooleanValue() const;
};

using TPDFBasePtr = TPDFPtr<TPDFBase>;

// Holds one scalar value.
class TPDFValue : public TPDFBase {};

class TPDFNull : public TPDFValue {
public:
    double GetDoubleValue() const override { return 0; }
    int32_t GetIntegerValue() const override { return 0; }
    bool GetBooleanValue() const override { return false; }
};

class TPDFBoolean : public TPDFValue {
public:
    explicit TPDFBoolean(bool value = false) : FValue(value) {}
    TPDFBaseType GetObjectType() const override { return otBoolean; }
    double GetDoubleValue() const override { return FValue ? 1 : 0; }
    int32_t GetIntegerValue() const override { return FValue ? 1 : 0; }
    bool GetBooleanValue() const override { return FValue; }

    bool FValue;
};

// A real number.
class TPDFNumericObject : public TPDFValue {
public:
    explicit TPDFNumericObject(double value = 0) : FValue(value) {}
    TPDFBaseType GetObjectType() const override { return otDouble; }
    double GetDoubleValue() const override { return FValue; }
    int32_t GetIntegerValue() const override;
    bool GetBooleanValue() const override { return FValue != 0; }

    double FValue;
};

class TPDFDouble : public TPDFNumericObject {
public:
    using TPDFNumericObject::TPDFNumericObject;
};

class TPDFInteger : public TPDFNumericObject {
public:
    explicit TPDFInteger(int32_t value = 0) : TPDFNumericObject(value), FIntegerValue(value) {}
    TPDFBaseType GetObjectType() const override { return otInteger; }
    int32_t GetIntegerValue() const override { return FIntegerValue; }

    int32_t FIntegerValue;
};

// The bytes of a string after escapes and decryption, one character per byte.
class TPDFString : public TPDFValue {
public:
    explicit TPDFString(std::string value = {}) : FValue(std::move(value)) {}
    TPDFBaseType GetObjectType() const override { return otString; }
    // A string whose text spells a number converts to that number.
    double GetDoubleValue() const override;
    int32_t GetIntegerValue() const override;
    bool GetBooleanValue() const override;

    std::string FValue;
};

// A name without its slash, after its escapes.
class TPDFName : public TPDFString {
public:
    using TPDFString::TPDFString;
    TPDFBaseType GetObjectType() const override { return otName; }
};

// The text of a comment after the percent sign.
class TPDFComment : public TPDFString {
public:
    using TPDFString::TPDFString;
    TPDFBaseType GetObjectType() const override { return otComment; }
};

class TPDFArray : public TPDFBase {
public:
    TPDFBaseType GetObjectType() const override { return otArray; }

    int Count() const { return static_cast<int>(FElementList.size()); }
    // An index outside 0..Count-1 raises EPDFIndexError.
    TPDFBase* Elements(int index) const;

    void Add(TPDFBase* object);
    void Add(const TPDFBasePtr& object) { Add(object.Get()); }
    void Add(int32_t value);
    void Add(double value);
    void Add(std::string text);
    void Add(const char* text) { Add(std::string(text)); }
    // A reference to number and generation.
    void Add(int32_t number, int32_t generation);

private:
    std::vector<TPDFBasePtr> FElementList;
};

// A dictionary. Keys are names without the slash and compare case-sensitively.
class TPDFDictionary : public TPDFBase {
public:
    TPDFBaseType GetObjectType() const override { return otDictionary; }

    // The value as a caller should see it: the reader dictionary follows references.
    virtual TPDFBase* ResolveValue(TPDFBase* value) const { return value; }

    TPDFBase* GetObject(std::string_view key) const { return ResolveValue(GetStoredObject(key)); }
    bool Contains(std::string_view key) const { return FObjects.Contains(key); }
    TPDFArray* GetArray(std::string_view key) const;
    TPDFArray* GetArray(std::string_view key, std::string_view alternativeKey) const;
    TPDFDictionary* GetDictionary(std::string_view key) const;
    // None when missing; an object of another kind raises EPDFConvertError.
    TPDFStream* GetStream(std::string_view key) const;
    bool GetBoolean(std::string_view key, bool defaultValue) const;
    int32_t GetInteger(std::string_view key, int32_t defaultValue = PDFInvalidValue) const;
    int32_t GetInteger(std::string_view key, std::string_view alternativeKey) const;
    double GetDouble(std::string_view key, double defaultValue = PDFInvalidValue) const;
    std::vector<double> GetDoubleArray(std::string_view key) const;
    // As GetDoubleArray, but none when the array is missing.
    std::unique_ptr<std::vector<double>> CreateNumericList(std::string_view key) const;
    // A value that is not an array raises EPDFConvertError.
    TRectF GetRectangle(std::string_view key) const;
    TRectF GetRectangle(std::string_view key, const TRectF& defaultValue) const;
    // The bytes of a string or name; empty when missing; another kind raises EPDFConvertError.
    std::string GetBytes(std::string_view key) const;
    // Decoded texts (UTF-8).
    std::string GetString(std::string_view key) const;
    std::string GetString(std::string_view key, std::string_view defaultValue) const;
    std::string GetTextString(std::string_view key) const;
    double GetDate(std::string_view key) const;

    // The stored object itself, references not followed.
    bool TryGetObject(std::string_view key, TPDFBase*& value) const;
    bool TryGetArray(std::string_view key, TPDFArray*& value) const;
    bool TryGetBoolean(std::string_view key, TPDFBoolean*& value) const;
    bool TryGetStream(std::string_view key, TPDFStream*& value) const;
    bool TryGetReference(std::string_view key, int32_t& number) const;

    void Add(std::string_view key, TPDFBase* value);
    void Add(std::string_view key, const TPDFBasePtr& value) { Add(key, value.Get()); }
    void Add(std::string_view key, int32_t value);
    void Add(std::string_view key, double value);
    void Add(std::string_view key, bool value);
    void Add(std::string_view key, std::string text);
    void Add(std::string_view key, const char* text) { Add(key, std::string(text)); }
    void Add(std::string_view key, const TRectF& rectangle);
    void Remove(std::string_view key);
    void Clear() { FObjects.Clear(); }
    int Count() const { return static_cast<int>(FObjects.size()); }
    const TPDFObjectMap& GetObjects() const { return FObjects; }

    // The stream whose dictionary this is (not counted: the stream owns its dictionary).
    TPDFStream* FStreamRef = nullptr;
    IPDFEncryptionInfo* FEncryptionInfo = nullptr;

protected:
    TPDFBase* GetStoredObject(std::string_view key) const;

private:
    TPDFObjectMap FObjects;
};

// An indirect reference, or a cross-reference entry.
class TPDFReference : public TPDFBase {
public:
    TPDFReference() = default;
    TPDFReference(int32_t number, int32_t generation)
    {
        FNumber = number;
        FGeneration = generation;
    }
    TPDFBaseType GetObjectType() const override { return otIndirectReference; }

    bool FIsFree = false;
    // The entry is in use: the object's definition starts at FOffset.
    bool FIsSlot = false;
    int64_t FOffset = 0;
};

// A cross-reference entry of an object kept in an object stream: FNumber is the object
// stream's number and FIndex the object's position inside it.
class TPDFStreamElement : public TPDFReference {
public:
    TPDFStreamElement(int32_t objectStreamNumber, int32_t index) : TPDFReference(objectStreamNumber, 0), FIndex(index) {}
    TPDFBaseType GetObjectType() const override { return otStreamElement; }

    int32_t FIndex;
};

// An object not yet parsed: the raw bytes of its body.
class TPDFIndirectObject : public TPDFBase {
public:
    TPDFBaseType GetObjectType() const override { return otIndirectObject; }

    std::string FData;
};

class TPDFStream : public TPDFBase {
public:
    TPDFStream();
    explicit TPDFStream(TPDFDictionary* dictionary, std::string rawData = {});
    ~TPDFStream() override;
    TPDFBaseType GetObjectType() const override { return otStream; }

    TPDFDictionary* GetDictionary() const { return FDictionary.Get(); }
    void SetDictionary(TPDFDictionary* dictionary);

    // The stored bytes, decrypted on first access when the document is encrypted.
    const std::string& GetRawData();
    // The raw data passed through every filter of the stream in order.
    std::string GetUncompressedData();
    // The same bytes handed to the sink as the last filter produces them.
    void DecodeTo(IPDFByteSink& sink);
    // Rebuilds FFilters from Filter and DecodeParms of the dictionary.
    void PopulateFilters();
    const std::vector<TPDFPtr<TPDFCustomStreamFilter>>& GetFilters() const { return FFilters; }
    // The dictionary named filters whose parameters were refused: the data decode to nothing.
    bool GetHasBrokenFilter() const { return FHasBrokenFilter; }

    std::string FRawData;
    IPDFEncryptionInfo* FEncryptionInfo = nullptr;

private:
    void AddFiltersFromDictionary();
    // A metadata stream of a document that keeps its metadata unencrypted.
    bool IsClearMetadata() const;

    TPDFPtr<TPDFDictionary> FDictionary;
    std::vector<TPDFPtr<TPDFCustomStreamFilter>> FFilters;
    std::once_flag FDecryptOnce;
    bool FIsDecrypted = false;
    // A filter could not be set up from the dictionary: the data decodes to nothing.
    bool FHasBrokenFilter = false;
};

// The map from object number to object.
class TPDFCustomRepository : public TPDFReferencedObject {
public:
    TPDFCustomRepository();
    ~TPDFCustomRepository() override;

    // The object for a number, none when the number is not there. The document repository
    // loads on demand.
    virtual TPDFBasePtr ResolveObject(int32_t number);

    TPDFBasePtr GetObject(int32_t number) { return ResolveObject(number); }
    TPDFPtr<TPDFArray> GetArray(int32_t number);
    // The object if it is a dictionary, the stream's dictionary if it is a stream.
    TPDFPtr<TPDFDictionary> GetDictionary(int32_t number);
    // The object if it is a stream, the dictionary's stream if it is a dictionary.
    TPDFPtr<TPDFStream> GetStream(int32_t number);
    // Another kind raises EPDFConvertError; a missing number gives PDFInvalidValue.
    int32_t GetInteger(int32_t number);

    // A new number is stored; an existing one is replaced only when allowed (and when it is
    // not the same object).
    // Returns whether the object was stored; one that is not stored is released.
    bool Add(int32_t number, TPDFBasePtr object, bool canReplace);
    // The same for a cross-reference entry, kept compactly until the number is first looked up.
    bool AddLocation(int32_t number, const TPDFLocation& location, bool canReplace);
    void Remove(int32_t number);
    // Drops every entry but the object-stream elements (before a rebuild scan).
    void RemoveAllButStreamElements();
    // Drops only the cross-reference entries (locations in the file), keeping the object-stream
    // elements and every object parsed already, so that a rebuild while the document is in
    // use hands out the same objects as before it.
    void RemoveUnresolvedEntries();
    // The stored entry, untouched: a cross-reference entry, or the object that replaced it.
    const TPDFBase* PeekEntry(int32_t number) const { return FindEntry(number); }
    // Whether the entry is only a location (a cross-reference entry or a raw body) rather than
    // an object handed out to callers.
    static bool IsUnresolvedEntry(const TPDFBase* entry);
    // The highest object number with an entry, 0 when there is none.
    int32_t GetMaxObjectNumber() const;
    virtual void Clear();
    virtual std::string DecryptString(std::string_view bytes, int32_t /*objectNumber*/) { return std::string(bytes); }
    // The document's decryption service, none for a plain file.
    virtual IPDFEncryptionInfo* GetEncryptionService() const { return nullptr; }

protected:
    // The stored entry, untouched.
    // A cross-reference entry still held compactly becomes its entry object here.
    TPDFBase* FindEntry(int32_t number) const;
    // Every number with an entry, in no particular order.
    std::vector<int32_t> GetEntryNumbers() const;

private:
    // Keeps a parsed object that leaves the map (replaced, or dropped by a rebuild) alive
    // until the repository is cleared: callers hold plain pointers into parsed objects (a
    // font into its dictionary, the objects of an object stream) across resolutions that may
    // start a rebuild.
    void Retire(TPDFBasePtr object);

    mutable std::unordered_map<int32_t, TPDFBasePtr> FObjects;
    // Entries not yet looked up; a number is in FObjects or here, never in both.
    std::unique_ptr<TPDFCrossReferenceTable> FLocations;
    std::vector<TPDFBasePtr> FRetired;
};

} // namespace quillan
