#pragma once

#include "PDFCommandConstructor.h"
#include "PDFFieldFont.h"

#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace quillan {

class TFontFace;
class TPDFReaderDictionary;

// The characters of a field's value (or a free-text note) that its own font has no code for,
// drawn with an installed font instead of as question marks: a simple font of up to 255 of
// them, a code each, named by glyph name so that the renderer finds them in the installed
// face, with that face's advances as widths.
class TPDFFieldFallbackFont {
public:
    // The resource name under which appearances refer to it.
    static constexpr std::string_view ResourceName = "QuillanFallback";

    TPDFFieldFallbackFont();
    ~TPDFFieldFallbackFont();

    // The character's code and width at size 1; none when the installed face lacks it or every
    // code is taken.
    std::optional<TPDFFieldGlyph> Glyph(char32_t character);
    // Writes the font dictionary's entries: the font, its encoding and its widths.
    void Fill(TPDFReaderDictionary& font) const;

private:
    std::shared_ptr<TFontFace> FFace;
    // The characters in the order they were given codes 1, 2, ...; their widths at size 1.
    std::vector<std::pair<char32_t, double>> FCharacters;
    std::map<char32_t, uint8_t> FCodes;
};

// Shows a line of glyphs inside BT ... ET with "Tj", switching to the fallback font (at the
// same size) for the glyphs it shows and back to the field's font after them.
void PDFWriteFieldGlyphs(TPDFCommandConstructor& c, const std::vector<TPDFFieldGlyph>& glyphs, std::string_view fontName,
                         double size);

} // namespace quillan
