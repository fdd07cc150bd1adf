/*
 * Builds a table from the 256 character codes to glyph indices by way of the glyph names the
 * font's encoding gives. Each name is tried against the cmap subtables and the post table in a
 * fixed order, and the table is handed out only if at least one glyph came from outside the
 * Unicode subtable. Nothing is kept between calls.
 */
#include "PDFTrueTypeGlyphLookup.h"

#include "pdf/fontfiles/FontFileCmap.h"
#include "pdf/fontfiles/FontFileNamingTables.h"
#include "PDFFont.h"
#include "pdf/fontfiles/PDFGlyphNames.h"

#include <map>
#include <string>
#include <string_view>

namespace quillan {

namespace {

constexpr uint32_t SymbolArea = 0xF000;

// A negative encoding accepts every encoding of the platform; the first match in table order wins.
// The record stays owned by the cmap.
const TFontFileCMapCustomFormatRecord* FindSubtable(const TFontFileCMapTable* cmap, uint16_t platform, int encoding)
{
    if (!cmap)
        return nullptr;
    for (const auto& record : cmap->FCMapTables)
        if (record->FPlatformId == platform && (encoding < 0 || record->FEncodingId == encoding))
            return record.get();
    return nullptr;
}

} // namespace

std::vector<uint16_t> PDFTrueTypeGlyphsByCode(const TPDFSimpleFont& font, const TFontFileCMapTable* cmap,
                                              const TFontFilePostTable* post)
{
    // A Macintosh subtable is turned into a Unicode one by names when the cmap is rebuilt,
    // which serves these fonts already.
    if (FindSubtable(cmap, 1, 0))
        return {};
    const TFontFileCMapCustomFormatRecord* unicode = FindSubtable(cmap, 3, 1);
    if (!unicode)
        unicode = FindSubtable(cmap, 0, -1);
    const TFontFileCMapCustomFormatRecord* symbol = FindSubtable(cmap, 3, 0);
    // The keys are views into post's own strings. Filling runs from the last glyph down to 1, so
    // for a repeated name the lowest index overwrites the others.
    std::map<std::string_view, uint16_t> postGlyphs;
    if (post)
        for (size_t glyph = post->FGlyphNames.size(); glyph-- > 1;)
            if (!post->FGlyphNames[glyph].empty() && post->FGlyphNames[glyph] != ".notdef")
                postGlyphs[post->FGlyphNames[glyph]] = static_cast<uint16_t>(glyph);

    std::vector<uint16_t> glyphs(256, 0);
    bool beyondUnicode = false;
    for (uint32_t code = 0; code < glyphs.size(); ++code) {
        const std::string name = font.GetGlyphName(code);
        if (name.empty() || name == ".notdef")
            continue;
        uint16_t value = 0;
        if (!PDFGlyphNameToUnicode(name, value))
            value = static_cast<uint16_t>(code);
        uint16_t glyph = unicode ? unicode->MapCode(value) : 0;
        if (glyph == 0) {
            // Code 0x41 whose name post lacks is tried as 0xF041 first, then as 0x41.
            if (auto found = postGlyphs.find(name); found != postGlyphs.end())
                glyph = found->second;
            else if (symbol && (glyph = symbol->MapCode(SymbolArea + code)) == 0)
                glyph = symbol->MapCode(code);
            beyondUnicode = beyondUnicode || glyph != 0;
        }
        glyphs[code] = glyph;
    }
    return beyondUnicode ? glyphs : std::vector<uint16_t>();
}

} // namespace quillan
