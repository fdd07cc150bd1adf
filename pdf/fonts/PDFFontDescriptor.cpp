/*
 * Turns a font descriptor dictionary, or the metrics of a platform font, into plain fields, and
 * answers questions about ascent, descent and height from them. The free functions fetch a value,
 * follow a reference and check its type, so Read gets a default instead of an error for a damaged
 * entry. The getters then choose between the stated metrics and the bounding box each time they
 * are called, leaving the fields as they were read.
 */
#include "PDFFontDescriptor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillan {

TPDFBase* PDFFontResolveValue(const TPDFDictionary* dictionary, TPDFBase* value)
{
    return dictionary && value ? dictionary->ResolveValue(value) : value;
}

TPDFBase* PDFFontGetValue(const TPDFDictionary* dictionary, std::string_view key)
{
    if (!dictionary)
        return nullptr;
    TPDFBase* stored = nullptr;
    if (!dictionary->TryGetObject(key, stored))
        return nullptr;
    return PDFFontResolveValue(dictionary, stored);
}

// An infinite or NaN value is written to number but reported as a failure, so number may be used
// only after a true result.
bool PDFFontTryGetNumber(const TPDFBase* value, double& number)
{
    if (!value)
        return false;
    TPDFBaseType type = value->GetObjectType();
    if (type != otInteger && type != otDouble)
        return false;
    number = value->GetDoubleValue();
    return std::isfinite(number);
}

double PDFFontGetNumber(const TPDFDictionary* dictionary, std::string_view key, double defaultValue)
{
    double number = 0;
    return PDFFontTryGetNumber(PDFFontGetValue(dictionary, key), number) ? number : defaultValue;
}

std::string PDFFontGetName(const TPDFDictionary* dictionary, std::string_view key)
{
    TPDFBase* value = PDFFontGetValue(dictionary, key);
    if (value && value->GetObjectType() == otName)
        return static_cast<TPDFName*>(value)->FValue;
    return {};
}

int64_t PDFFontClampToInteger(double value, int64_t minimum, int64_t maximum)
{
    // NaN has to go first because std::clamp would pass it through. Clamping before the cast keeps
    // the conversion defined: with limits 0 and 1000, 1200.5 gives 1000 and 399.9 gives 399.
    if (std::isnan(value))
        return 0;
    double clamped = std::clamp(value, static_cast<double>(minimum), static_cast<double>(maximum));
    return static_cast<int64_t>(std::trunc(clamped));
}

namespace {

int16_t ToInt16(double value)
{
    return static_cast<int16_t>(PDFFontClampToInteger(value, std::numeric_limits<int16_t>::min(),
                                                       std::numeric_limits<int16_t>::max()));
}

TPDFFontStretch StretchFromName(std::string_view name)
{
    // The position in this table is the enum value, so both must keep the same order:
    // "SemiCondensed" at index 3 becomes fsSemiCondensed. An unknown or empty name gives fsNormal.
    static constexpr std::string_view Names[] = {"UltraCondensed", "ExtraCondensed", "Condensed",
                                                 "SemiCondensed",  "Normal",         "SemiExpanded",
                                                 "Expanded",       "ExtraExpanded",  "UltraExpanded"};
    for (size_t i = 0; i < std::size(Names); ++i)
        if (Names[i] == name)
            return static_cast<TPDFFontStretch>(i);
    return fsNormal;
}

} // namespace

TPDFFontDescriptor::TPDFFontDescriptor(const TPDFFontDescriptorData& data)
{
    FAscent = std::nearbyint(data.Ascent);
    // The source counts descent as a positive distance, while this class keeps it negative below
    // the baseline: 212.4 becomes -212.
    FDescent = -std::nearbyint(data.Descent);
    FCapHeight = 500;
    FFlags = data.Flags;
    FItalicAngle = data.ItalicAngle;
    FFontStretch = fsNormal;
    FFontWeight = data.Bold ? 700 : 400;
    FFontBBox = {std::nearbyint(data.BoundingBox.Left), std::nearbyint(data.BoundingBox.Top),
                 std::nearbyint(data.BoundingBox.Right), std::nearbyint(data.BoundingBox.Bottom)};
}

void TPDFFontDescriptor::Read(const TPDFDictionary* dictionary)
{
    if (!dictionary)
        return;
    FAscent = PDFFontGetNumber(dictionary, "Ascent", 0);
    FAvgWidth = PDFFontGetNumber(dictionary, "AvgWidth", 0);
    FDescent = PDFFontGetNumber(dictionary, "Descent", 0);
    FItalicAngle = PDFFontGetNumber(dictionary, "ItalicAngle", 0);
    FLeading = PDFFontGetNumber(dictionary, "Leading", 0);
    FMaxWidth = PDFFontGetNumber(dictionary, "MaxWidth", 0);
    FMissingWidth = PDFFontGetNumber(dictionary, "MissingWidth", 0);
    FStemH = PDFFontGetNumber(dictionary, "StemH", 0);
    FStemV = PDFFontGetNumber(dictionary, "StemV", 0);
    FCapHeight = ToInt16(PDFFontGetNumber(dictionary, "CapHeight", 0));
    FXHeight = ToInt16(PDFFontGetNumber(dictionary, "XHeight", 0));
    for (auto [key, field] : {std::pair{"CharSet", &FCharSet}, {"FontFamily", &FFontFamily}, {"FontName", &FFontName}}) {
        TPDFBase* value = PDFFontGetValue(dictionary, key);
        if (value && (value->GetObjectType() == otName || value->GetObjectType() == otString))
            *field = static_cast<TPDFString*>(value)->FValue;
    }
    // Clamping comes before the unsigned cast, so a negative entry gives no flags at all rather
    // than nearly all of them.
    FFlags = static_cast<uint32_t>(PDFFontClampToInteger(PDFFontGetNumber(dictionary, "Flags", 0), 0, UINT32_MAX));

    FFontBBox = {};
    if (TPDFBase* box = PDFFontGetValue(dictionary, "FontBBox"); box && box->GetObjectType() == otArray) {
        auto* array = static_cast<TPDFArray*>(box);
        double values[4];
        int found = 0;
        // Elements that are not numbers are skipped, and their slot is filled by the next number.
        // Fewer than four numbers leave the box empty.
        for (int i = 0; i < array->Count() && found < 4; ++i)
            if (PDFFontTryGetNumber(PDFFontResolveValue(dictionary, array->Elements(i)), values[found]))
                ++found;
        // The corners may come in either order. [0 -200 1000 900] and [1000 900 0 -200] both give
        // Left 0, Top 900, Right 1000, Bottom -200.
        if (found == 4 && array->Count() >= 4)
            FFontBBox = {static_cast<float>(std::min(values[0], values[2])), static_cast<float>(std::max(values[1], values[3])),
                         static_cast<float>(std::max(values[0], values[2])), static_cast<float>(std::min(values[1], values[3]))};
    }

    FFontStretch = StretchFromName(PDFFontGetName(dictionary, "FontStretch"));

    // This has to follow the reading of Flags, because a weight named "Italic" adds a bit to
    // FFlags and leaves the weight at 400.
    FFontWeight = 400;
    TPDFBase* weight = PDFFontGetValue(dictionary, "FontWeight");
    double number = 0;
    if (PDFFontTryGetNumber(weight, number))
        FFontWeight = static_cast<int32_t>(PDFFontClampToInteger(number, 0, 1000));
    else if (weight && weight->GetObjectType() == otName) {
        const std::string& name = static_cast<TPDFName*>(weight)->FValue;
        if (name == "Bold")
            FFontWeight = 700;
        else if (name == "Italic")
            FFlags |= PDFFontFlagItalic;
    }
}

bool TPDFFontDescriptor::GetIsMetricsValid() const
{
    // An empty box makes even zero metrics count as valid, since there is nothing to replace them
    // with. Ascent 0 with Descent -200 and a box is invalid, and then both values come from the
    // box.
    return !((FAscent == 0 || FDescent >= 0) && !FFontBBox.IsEmpty());
}

double TPDFFontDescriptor::GetActualAscent() const
{
    // The limit at 0 keeps a box that lies wholly below the baseline from giving a negative
    // ascent.
    return GetIsMetricsValid() ? FAscent : std::max<double>(FFontBBox.Top, 0);
}

double TPDFFontDescriptor::GetActualDescent() const
{
    return GetIsMetricsValid() ? FDescent : std::min<double>(FFontBBox.Bottom, 0);
}

double TPDFFontDescriptor::GetHeight() const
{
    // The box wins here even when the metrics are valid: Top 900 and Bottom -200 give 1100.
    // Without a box, Ascent 750 and Descent -250 give 1000.
    double boxHeight = static_cast<double>(FFontBBox.Top) - FFontBBox.Bottom;
    if (!FFontBBox.IsEmpty() && boxHeight != 0)
        return boxHeight;
    return FAscent - FDescent;
}

} // namespace quillan
