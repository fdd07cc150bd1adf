#pragma once

#include "pdf/base/PDFBase.h"
#include "pdf/common/PDFTransformationMatrix.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillan {

// What a font program needs to know of the PDF font that embeds it. The font fills it in;
// the programs take plain values so that they can be read without a document.
struct TPDFFontProgramOwner {
    std::string BaseFontName;
    // The name the platform knows the registered program by.
    std::string RegistrationName;
    // The descriptor's font box.
    TRectF FontBBox;
    bool ShouldUseEmbeddedFontEncoding = false;
};

using TType1FontNameToGlyphMap = std::map<std::string, uint16_t, std::less<>>;
using TType1FontCodeToNameMap = std::map<uint8_t, std::string>;
// SID (or CID in a CID-keyed program) to glyph index.
using TType1FontSIDToGIDMap = std::map<uint16_t, uint16_t>;

// Glyph name to the glyph index the platform knows the glyph by, and the program's own
// code-to-name encoding when it was asked for.
class TType1FontGlyphMapping {
public:
    TType1FontNameToGlyphMap FMapping;
    std::optional<TType1FontCodeToNameMap> FEncoding;
};

class TType1FontInfo {
public:
    virtual ~TType1FontInfo() = default;

    std::string Version;
    std::string Notice;
    std::string Copyright;
    std::string FullName;
    std::string FamilyName;
    std::string BaseFontName;
    std::string Weight;
    double ItalicAngle = 0;
    double UnderlinePosition = -100;
    double UnderlineThickness = 50;
    bool IsFixedPitch = false;
};

// The FontInfo dictionary of a Type 1 program.
class TPDFType1FontClassicFontInfo : public TType1FontInfo {
public:
    double Em = 0;
    double Ascent = 0;
    double Descent = 0;
    std::optional<int32_t> FSType;
};

struct TType1FontZone {
    double Bottom = 0;
    double Top = 0;
    friend bool operator==(const TType1FontZone&, const TType1FontZone&) = default;
};

class TType1FontPrivateData {
public:
    virtual ~TType1FontPrivateData() = default;

    std::vector<TType1FontZone> FBlueValues;
    std::vector<TType1FontZone> FOtherBlues;
    std::vector<TType1FontZone> FFamilyBlues;
    std::vector<TType1FontZone> FFamilyOtherBlues;
    double FBlueScale = 0.039625;
    double FBlueShift = 7;
    int32_t FBlueFuzz = 1;
    std::optional<double> FStdHW;
    std::optional<double> FStdVW;
    std::optional<double> FForceBoldThreshold;
    std::vector<double> FStemSnapH;
    std::vector<double> FStemSnapV;
    bool FForceBold = false;
};

// The Private DICT of a CFF program or font dictionary.
class TType1FontCompactFontPrivateData : public TType1FontPrivateData {
public:
    int32_t FLanguageGroup = 0;
    double FExpansionFactor = 0.06;
    double FDefaultWidthX = 0;
    double FNominalWidthX = 0;
    std::vector<std::string> FSubrs;
};

// A Type 1 program's private data: its Private dictionary is not read, the defaults stand.
class TType1FontClassicFontPrivateData : public TType1FontPrivateData {};

// The common part of Type 1 and CFF programs. Charstrings are carried, never interpreted.
class TType1CustomFontProgram : public TPDFBase {
public:
    TType1CustomFontProgram();
    ~TType1CustomFontProgram() override;

    virtual int FontType() const = 0;
    virtual TType1FontGlyphMapping GetGlyphMapping(bool withEncoding) const = 0;
    // Makes the program fit for the platform; true when it changed in a way that needs the
    // program written anew. The owner is what the program may take from its PDF font.
    virtual bool Validate(const TPDFFontProgramOwner* font = nullptr) = 0;

    void SetFontInfo(std::unique_ptr<TType1FontInfo> fontInfo) { FFontInfo = std::move(fontInfo); }
    void SetPrivateData(std::unique_ptr<TType1FontPrivateData> privateData) { FPrivateData = std::move(privateData); }

    std::string FFontName;
    std::unique_ptr<TType1FontInfo> FFontInfo;
    std::unique_ptr<TType1FontPrivateData> FPrivateData;
    TPDFTransformationMatrix FFontMatrix{0.001, 0, 0, 0.001, 0, 0};
    // Left, Bottom, Right, Top as the program gives them; all zeros is the empty box.
    TRectF FFontBBox;
    int32_t FUniqueID = 0;
    double FStrokeWidth = 0;
    int32_t FPaintType = 0;
};

using TType1CustomFontProgramPtr = TPDFPtr<TType1CustomFontProgram>;

// The number text of font programs: digits significant digits in fixed notation when the
// integer part has at most that many digits and the magnitude is at least 0.00001, otherwise
// scientific (1.53E3, 1E-6); trailing zeros and point removed; "." whatever the locale.
std::string PDFFormatNumberText(double value, int digits);
// Exactly decimals digits after the point, "." whatever the locale.
std::string PDFFormatFixedText(double value, int decimals);

} // namespace quillan
