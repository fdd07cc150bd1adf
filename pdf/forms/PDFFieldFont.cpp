#include "PDFFieldFont.h"

#include "PDFFieldFallbackFont.h"
#include "pdf/fonts/PDFFontDescriptor.h"
#include "pdf/fonts/PDFSimpleFonts.h"

#include <cmath>

namespace quillan {

std::u32string PDFDecodeUtf8(std::string_view text)
{
    std::u32string result;
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t value = length == 1 ? c : length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
        bool valid = length > 0 && i + size_t(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((next >> 6) != 2)
                valid = false;
            value = (value << 6) | (next & 0x3F);
        }
        if (!valid) {
            result.push_back(0xFFFD);
            ++i;
            continue;
        }
        result.push_back(value);
        i += size_t(length);
    }
    return result;
}

TPDFFieldFont::TPDFFieldFont(TPDFCustomFont* font, TPDFFieldFallbackFont* fallback) : FFallback(fallback)
{
    if (!dynamic_cast<TPDFSimpleFont*>(font))
        return;
    FFont = font;
    // The code of each character, from what the font says each code shows; the lowest code
    // wins where several show the same character.
    for (int code = 255; code >= 0; --code) {
        std::string text;
        try {
            text = font->GetUnicodeText({uint8_t(code)}, uint16_t(code));
        } catch (const std::exception&) {
            continue;
        }
        std::u32string characters = PDFDecodeUtf8(text);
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
    for (char32_t character : PDFDecodeUtf8(text)) {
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
