#pragma once

#include "pdf/postscript/PDFStandardEncoding.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

class TPDFCustomFont;
class TPDFFontCustomRegistrator;

// How the renderer is to make a font: the face to create and how to turn codes into what
// the face understands.
struct TPDFFontRegistrationData {
    bool IsType3Font = false;
    bool Italic = false;
    std::string Name;
    uint8_t PitchAndFamily = 0;
    // The registrator that registered the font's program (owned by the font data storage),
    // or none for a substitute.
    TPDFFontCustomRegistrator* Registrator = nullptr;
    // The font's own program was registered under Name; codes go through its encoding.
    bool UseEmbeddedEncoding = false;
    int32_t Weight = 400;
    // 0, or the width-to-height factor of a substitute whose family is not installed.
    double WidthFactor = 0;
};

// What substitution decides for a font without a usable program.
struct TPDFFontRegistratorParameters {
    std::string Name;
    bool IsItalic = false;
    int32_t Weight = 400;
    float WidthFactor = 0;
};

// The installed font families, keyed by family name without style words, normalised, with
// the styled families of each; plus the well-known PostScript names that map onto common
// families. Built once per process from the given family names.
class TFontFamilyInfos {
public:
    struct TFontFamilyInfo {
        std::string FSystemFontName;
        // Normalised style → installed family name.
        std::map<std::string, std::string, std::less<>> FAdditionalStyles;
    };

    explicit TFontFamilyInfos(const std::vector<std::string>& installedFamilies);
    // The table of the installed families of this machine.
    static const TFontFamilyInfos& GetInstance();

    const TFontFamilyInfo* Find(std::string_view key) const;

    // Spaces, hyphens and commas removed, lower case.
    static std::string Normalize(std::string_view name);
    // The name without style words (case-insensitive, every occurrence) and the style words
    // found, both normalised.
    static void SplitStyle(std::string_view name, std::string& family, std::string& style);
    // The name with its style words removed, as written otherwise.
    static std::string RemoveStyles(std::string_view name);

    // The installed clones of the symbolic standard fonts.
    static constexpr std::string_view SymbolClone = "Standard Symbols PS";
    static constexpr std::string_view ZapfDingbatsClone = "D050000L";
    // The built-in encoding of the clone drawn under this face name, none for any other face:
    // such a face finds its glyphs by code in that encoding, not by Unicode.
    static const TPDFGlyphNameTable* GetCloneEncoding(std::string_view faceName);

    static const std::vector<std::string_view>& GetStylePattern();
    static const std::vector<std::string_view>& GetAdditionalStylePattern();

private:
    std::map<std::string, TFontFamilyInfo, std::less<>> FInfos;
    bool FSegoeUIPresent = false;
};

// The installed family that draws the characters of a CJK character collection: the
// ordering (Japan1, GB1, CNS1, Korea1/KR) picks the language, serif the Mincho/Song/Myeongjo
// design over the Gothic/Hei/Gothic one (the other design when only that is installed).
// Empty when the ordering is none of those or no family for it is installed.
std::string PDFGetCJKSubstituteFamily(std::string_view ordering, bool serif, const TFontFamilyInfos& infos);
// Whether a CJK font's name or descriptor asks for the serif design.
bool PDFIsSerifCJKFont(const TPDFCustomFont& font);

// The substitute for a font: an installed family by name and style. A composite font of a
// CJK character collection gets an installed family of that language. A family (normalised)
// for which shouldSubstitute is false keeps the font's own family name (a TrueType "Symbol"
// font stays "Symbol").
TPDFFontRegistratorParameters
PDFGetSubstituteFontParameters(TPDFCustomFont& font, const TFontFamilyInfos& infos,
                               const std::function<bool(std::string_view)>& shouldSubstitute);

} // namespace quillan
