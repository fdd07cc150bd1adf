#pragma once

#include "pdf/base/PDFBase.h"

#include <cstdint>
#include <string>

namespace quillan {

enum TPDFFontStretch : uint8_t {
    fsUltraCondensed = 0,
    fsExtraCondensed = 1,
    fsCondensed = 2,
    fsSemiCondensed = 3,
    fsNormal = 4,
    fsSemiExpanded = 5,
    fsExpanded = 6,
    fsExtraExpanded = 7,
    fsUltraExpanded = 8,
};

// Flag bits of a font descriptor that the engine looks at.
constexpr uint32_t PDFFontFlagFixedPitch = 0x1;
constexpr uint32_t PDFFontFlagSerif = 0x2;
constexpr uint32_t PDFFontFlagSymbolic = 0x4;
constexpr uint32_t PDFFontFlagScript = 0x8;
constexpr uint32_t PDFFontFlagNonSymbolic = 0x20;
constexpr uint32_t PDFFontFlagItalic = 0x40;
constexpr uint32_t PDFFontFlagForceBold = 0x40000;

// Metrics of a platform font, from which a descriptor can be made for a substitute.
struct TPDFFontDescriptorData {
    double Ascent = 0;
    TRectF BoundingBox;
    bool Bold = false;
    double Descent = 0;
    uint32_t Flags = 0;
    double ItalicAngle = 0;
    int32_t GlyphCount = 0;
};

// The metrics of a font. Every field is zero until a descriptor dictionary is read, so that
// a font without one still has a descriptor to ask.
class TPDFFontDescriptor : public TPDFBase {
public:
    TPDFFontDescriptor() = default;
    explicit TPDFFontDescriptor(const TPDFFontDescriptorData& data);

    // Reads a FontDescriptor dictionary; missing entries keep their defaults.
    void Read(const TPDFDictionary* dictionary);

    // False when Ascent is 0 or Descent is not negative while the box is not empty: such
    // values are not trusted and the box stands in for them.
    bool GetIsMetricsValid() const;
    double GetActualAscent() const;
    double GetActualDescent() const;
    // The box height, else Ascent - Descent.
    double GetHeight() const;

    double FAscent = 0;
    double FAvgWidth = 0;
    double FDescent = 0;
    int16_t FCapHeight = 0;
    std::string FCharSet;
    uint32_t FFlags = 0;
    // Top is the larger y, Bottom the smaller one.
    TRectF FFontBBox;
    std::string FFontFamily;
    std::string FFontName;
    TPDFFontStretch FFontStretch = fsUltraCondensed;
    int32_t FFontWeight = 0;
    double FItalicAngle = 0;
    double FLeading = 0;
    double FMaxWidth = 0;
    double FMissingWidth = 0;
    double FStemH = 0;
    double FStemV = 0;
    int16_t FXHeight = 0;
};

using TPDFFontDescriptorPtr = TPDFPtr<TPDFFontDescriptor>;

// Tolerant readers for font dictionaries: a value of the wrong kind counts as missing, so a
// damaged entry never stops a font from being read.
// The value under key, references followed through the dictionary's repository.
TPDFBase* PDFFontGetValue(const TPDFDictionary* dictionary, std::string_view key);
// A value seen through a reference when it is one and the dictionary can resolve it.
TPDFBase* PDFFontResolveValue(const TPDFDictionary* dictionary, TPDFBase* value);
// Whether the value is an integer or a real; number takes it.
bool PDFFontTryGetNumber(const TPDFBase* value, double& number);
double PDFFontGetNumber(const TPDFDictionary* dictionary, std::string_view key, double defaultValue);
// The name stored under key; empty when missing or not a name.
std::string PDFFontGetName(const TPDFDictionary* dictionary, std::string_view key);
// A double cut into the range of T and truncated toward zero (no undefined conversion for
// huge or non-finite values; NaN gives 0).
int64_t PDFFontClampToInteger(double value, int64_t minimum, int64_t maximum);

} // namespace quillan
