#include "PDFFieldFont.h"
#include "pdf/common/PDFWarnings.h"
#include "pdf/common/PDFUnicode.h"

#include "PDFFieldFallbackFont.h"
#include "pdf/fonts/PDFFontDescriptor.h"
#include "pdf/fonts/PDFSimpleFonts.h"

#include <cmath>

namespace quillan {

TPDFFieldFont::TPDFFieldFont(TPDFCustomFont* font, TPDFFieldFallbackFont* fallback) : FFallback(fallback)
{
    if (!dynamic_cast<TPDFSimpleFont*>(font))
        return;
    FFont = font;
    // The code of each character, from what the font says each code shows; the lowest code
    // wins where several show the same character.
    for (int code = 255; code >= 0; --code) {
        const std::string text =
            PDFProbe([&] { return font->GetUnicodeText({uint8_t(code)}, uint16_t(code)); }).value_or(std::string());
        std::u32string characters = PDFDecodeUTF8(text);
        if (characters.size() == 1 && characters[0] != 0xFFFD && characters[0] != 0)
            FCodes[characters[0]] = uint8_t(code);
    }
    if (const TPDFFontDescriptor* descriptor = font->GetFontDescriptor()) {
        if (descriptor->FAscent > 0 && descriptor->FAscent < 3000)
            FAscent = descriptor->FAscent / 1000;
        if (descriptor->FDescent < 0 && descriptor->FDescent > -3000)
            FDescent = descriptor->FDescent / 1000;
        const double height = double(descriptor->FFontBBox.Top) - descriptor->FFontBBox.Bottom;
        if (std::isfinite(height) && height > 0 && height < 5000)
            FBBoxHeight = height / 1000;
    }
}

std::vector<TPDFFieldGlyph> TPDFFieldFont::Layout(std::string_view text) const
{
    std::vector<TPDFFieldGlyph> glyphs;
    if (!FFont)
        return glyphs;
    const double factor = FFont->GetWidthFactor();
    for (char32_t character : PDFDecodeUTF8(text)) {
        auto found = FCodes.find(character);
        if (found == FCodes.end() && character == 0xA0)
            found = FCodes.find(U' ');
        if (found == FCodes.end() && FFallback) {
            if (std::optional<TPDFFieldGlyph> glyph = FFallback->Glyph(character))
                glyphs.push_back(*glyph);
            continue;
        }
        if (found == FCodes.end())
            found = FCodes.find(U'?');
        if (found == FCodes.end())
            continue;
        double width = FFont->GetMissingWidth();
        FFont->TryGetWidth(found->second, width);
        if (!std::isfinite(width))
            width = 0;
        glyphs.push_back({character, found->second, width * factor});
    }
    return glyphs;
}

} // namespace quillan
