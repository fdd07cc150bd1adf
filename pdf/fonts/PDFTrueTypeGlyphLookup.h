#pragma once

#include <cstdint>
#include <vector>

namespace quillan {

class TFontFileCMapTable;
class TFontFilePostTable;
class TPDFSimpleFont;

// Glyph indices by code (256 entries) for an embedded TrueType program whose cmap cannot
// reach every glyph the font's encoding names: no cmap at all, only a Microsoft symbol
// subtable, or names that only the post table knows. Each code's glyph name is looked up
// through a Unicode subtable, then among the post names, then in the symbol subtable at
// 0xF000 + code (or the code itself); a name that means nothing stands for the code.
// Empty when a Unicode or Macintosh subtable serves every code already, so that such fonts
// keep being drawn by character code.
std::vector<uint16_t> PDFTrueTypeGlyphsByCode(const TPDFSimpleFont& font, const TFontFileCMapTable* cmap,
                                              const TFontFilePostTable* post);

} // namespace quillan
