/*
 * Holds the values PostScript programs work on: shared arrays whose elements can be replaced, and
 * dictionaries that keep their entries in order. A dictionary stores entries in FItems and the
 * position of each key's first entry in FIndex, so the two must change together. The Add overloads
 * wrap plain values in objects and end in the one that takes a pointer, while the typed getters go
 * through GetObject and fall back to a default. Two free functions decide what counts as a number
 * and when an integer becomes a real.
 */
#include "PDFPostScriptObjects.h"

#include <limits>

namespace quillan {

// The pointer is borrowed: it stays good only while the array or another holder keeps the element.
TPDFBase* TPDFPostScriptArray::Elements(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return FElements[static_cast<size_t>(index)].Get();
}

bool TPDFPostScriptArray::Put(int index, TPDFBasePtr object)
{
    if (index < 0 || index >= Count())
        return false;
    FElements[static_cast<size_t>(index)] = std::move(object);
    return true;
}

std::vector<double> TPDFPostScriptArray::GetNumbers() const
{
    std::vector<double> numbers;
    numbers.reserve(FElements.size());
    // Positions are kept, so the result is as long as the array and GetMatrix can check each
    // place.
    for (const TPDFBasePtr& element : FElements)
        numbers.push_back(PDFIsPostScriptNumber(element.Get()) ? element->GetDoubleValue() : PDFInvalidValue);
    return numbers;
}

void TPDFPostScriptDictionary::Add(std::string key, TPDFBasePtr value)
{
    // try_emplace leaves an existing position alone. Adding a key with 1 and then with 2 makes
    // Count 2, and a lookup still gives 1. It must run before push_back, while the size is still
    // the new entry's index and key has not been moved away.
    FIndex.try_emplace(key, FItems.size());
    FItems.push_back({std::move(key), std::move(value)});
}

void TPDFPostScriptDictionary::Clear()
{
    // The values are let go once the dictionary is empty: one of them may be the last holder
    // of something that refers back to it.
    std::vector<TPDFPostScriptDictionaryEntry> items = std::move(FItems);
    FItems.clear();
    // Positions left here would point past the end of the emptied FItems.
    FIndex.clear();
}

void TPDFPostScriptDictionary::Add(std::string key, const std::string& text)
{
    Add(std::move(key), TPDFBasePtr(MakePDF<TPDFPostScriptString>(text)));
}

void TPDFPostScriptDictionary::Add(std::string key, bool value)
{
    Add(std::move(key), TPDFBasePtr(MakePDF<TPDFBoolean>(value)));
}

void TPDFPostScriptDictionary::Add(std::string key, const std::vector<uint8_t>& bytes)
{
    Add(std::move(key), TPDFBasePtr(MakePDF<TPDFPostScriptString>(std::string(bytes.begin(), bytes.end()))));
}

void TPDFPostScriptDictionary::Add(std::string key, double value)
{
    Add(std::move(key), TPDFBasePtr(MakePDF<TPDFDouble>(value)));
}

void TPDFPostScriptDictionary::Add(std::string key, int32_t value)
{
    Add(std::move(key), TPDFBasePtr(MakePDF<TPDFInteger>(value)));
}

bool TPDFPostScriptDictionary::TryGetValue(std::string_view key, TPDFBasePtr& value) const
{
    auto found = FIndex.find(std::string(key));
    if (found == FIndex.end()) {
        // A miss overwrites what the caller's variable held before.
        value = nullptr;
        return false;
    }
    value = FItems[found->second].FValue;
    return true;
}

bool TPDFPostScriptDictionary::Contains(std::string_view key) const
{
    return FIndex.find(std::string(key)) != FIndex.end();
}

TPDFBasePtr TPDFPostScriptDictionary::GetObject(std::string_view key) const
{
    TPDFBasePtr value;
    TryGetValue(key, value);
    return value;
}

bool TPDFPostScriptDictionary::GetBoolean(std::string_view key, bool defaultValue) const
{
    TPDFBasePtr value = GetObject(key);
    return value && value->GetObjectType() == otBoolean ? value->GetBooleanValue() : defaultValue;
}

double TPDFPostScriptDictionary::GetDouble(std::string_view key, double defaultValue) const
{
    TPDFBasePtr value = GetObject(key);
    return PDFIsPostScriptNumber(value.Get()) ? value->GetDoubleValue() : defaultValue;
}

int32_t TPDFPostScriptDictionary::GetInteger(std::string_view key, int32_t defaultValue) const
{
    TPDFBasePtr value = GetObject(key);
    // A real is refused even when whole: 3.0 gives the default here, while GetDouble takes
    // integers and reals.
    return value && value->GetObjectType() == otInteger ? value->GetIntegerValue() : defaultValue;
}

std::string TPDFPostScriptDictionary::GetString(std::string_view key, std::string_view defaultValue) const
{
    if (auto* text = dynamic_cast<TPDFString*>(GetObject(key).Get()))
        return text->FValue;
    return std::string(defaultValue);
}

TPDFTransformationMatrix TPDFPostScriptDictionary::GetMatrix(std::string_view key) const
{
    // The temporary holder is gone after this line; the dictionary's own entry keeps the array
    // alive.
    auto* array = dynamic_cast<TPDFPostScriptArray*>(GetObject(key).Get());
    if (!array || array->Count() != 6)
        return {};
    std::vector<double> n = array->GetNumbers();
    // One element that is no number spoils the whole matrix, and so does a number equal to
    // PDFInvalidValue.
    for (double value : n)
        if (value == PDFInvalidValue)
            return {};
    return TPDFTransformationMatrix(n[0], n[1], n[2], n[3], n[4], n[5]);
}

TRectF TPDFPostScriptDictionary::GetRectangle(std::string_view key) const
{
    auto* array = dynamic_cast<TPDFPostScriptArray*>(GetObject(key).Get());
    if (!array || array->Count() != 4)
        return {};
    std::vector<double> n = array->GetNumbers();
    for (double value : n)
        if (value == PDFInvalidValue)
            return {};
    return TPDFUtils::MakeRectF(n[0], n[1], n[2], n[3]);
}

TPDFBasePtr PDFMakePostScriptInteger(int64_t value)
{
    // The language turns an integer result that overflows into a real.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return MakePDF<TPDFDouble>(static_cast<double>(value));
    return MakePDF<TPDFInteger>(static_cast<int32_t>(value));
}

bool PDFIsPostScriptNumber(const TPDFBase* object)
{
    return object && (object->GetObjectType() == otInteger || object->GetObjectType() == otDouble);
}

} // namespace quillan
