#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

class TPDFCustomFont;

// One character of a text as the font shows it.
struct TPDFFieldGlyph {
    // The character (a Unicode code point).
    char32_t Character = 0;
    uint8_t Code = 0;
    // The advance at size 1, in text space units.
    double Width = 0;
    // Shown with the fallback font, the code being the fallback font's.
    bool Fallback = false;
};

class TPDFFieldFallbackFont;

// A simple font of a field's resources seen as the appearance builder needs it: text turned
// into the font's codes and widths, and the vertical metrics.
class TPDFFieldFont {
public:
    // None of the members is valid for a composite font: only simple fonts are measured.
    // A character the font has no code for is drawn with the fallback font when one is given.
    explicit TPDFFieldFont(TPDFCustomFont* font, TPDFFieldFallbackFont* fallback = nullptr);

    bool IsUsable() const { return FFont != nullptr; }
    // The glyphs of a UTF-8 text; a character the font cannot show comes from the fallback
    // font, and is left out when that has none either; without a fallback font it becomes "?"
    // (or is left out when the font has no "?" either).
    std::vector<TPDFFieldGlyph> Layout(std::string_view text) const;
    // Ascent and descent at size 1 (descent not positive).
    double GetAscent() const { return FAscent; }
    double GetDescent() const { return FDescent; }
    // The font bounding box's height at size 1; the line spacing of multiline fields.
    double GetBBoxHeight() const { return FBBoxHeight; }
    TPDFCustomFont* GetFont() const { return FFont; }

private:
    TPDFCustomFont* FFont = nullptr;
    TPDFFieldFallbackFont* FFallback = nullptr;
    std::map<char32_t, uint8_t> FCodes;
    double FAscent = 0.718;
    double FDescent = -0.207;
    double FBBoxHeight = 1.15;
};

} // namespace quillan
