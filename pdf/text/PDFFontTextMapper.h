#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillan {

class TPDFCharacterMapping;
class TPDFCustomFont;

// The Unicode text of the codes one font shows, for text recognition. The sources are tried
// in order: the font's ToUnicode map; for a composite font the character collection's map
// (the descendant's, else the one its predefined encoding CMap belongs to), after the
// embedded TrueType program's cmap when the codes are its glyphs (Identity-H and -V); for a
// simple font the glyph name (the glyph list, uniXXXX and uXXXX[XX] names, ligature names
// joined by underscores, suffixes after a dot dropped), and a name that means nothing gives
// the code's meaning in the base encoding; last the font program's own Unicode cmap read
// backwards from glyph to character. A code none of them knows gives U+FFFD, or, in a simple
// font, nothing at all; one that ToUnicode maps to control characters only gives an empty
// text. Typographic ligatures come out as their letters. Answers are kept per code.
class TPDFFontTextMapper {
public:
    explicit TPDFFontTextMapper(TPDFCustomFont* font);
    ~TPDFFontTextMapper();

    // code holds the code's bytes, glyph its code (simple fonts) or CID (composite fonts).
    // None when the glyph is to be left out of the text.
    const std::u16string* GetText(const std::vector<uint8_t>& code, uint16_t glyph);

    // The text of a glyph name, empty when the name means nothing.
    static std::u16string GlyphNameToText(std::string_view name);

private:
    // The code's text; empty when the font says it has none, nothing when no source knows it.
    std::optional<std::u16string> MapCode(const std::vector<uint8_t>& code, uint16_t glyph);
    std::u16string MapSimpleCode(uint32_t value);
    std::string GetSimpleGlyphName(uint32_t value);
    std::u16string MapCompositeCode(uint16_t cid);
    // The CID-to-Unicode map of the composite font's character collection, or none.
    std::shared_ptr<const TPDFCharacterMapping> GetCollectionMap();
    // Glyph index to text through the embedded TrueType program's Unicode cmap and glyph names.
    std::u16string MapProgramGlyph(uint16_t glyphIndex);
    void ReadProgram();

    TPDFCustomFont* FFont;
    std::unordered_map<uint64_t, std::optional<std::u16string>> FCache;
    bool FProgramRead = false;
    // From the program: glyph index to Unicode text, and the code-to-glyph subtable of a
    // simple TrueType font (Microsoft symbol or Macintosh Roman).
    std::unordered_map<uint16_t, std::u16string> FGlyphTexts;
    std::unordered_map<uint32_t, uint16_t> FCodeGlyphs;
    std::optional<std::shared_ptr<const TPDFCharacterMapping>> FCollectionMap;
    // The built-in encoding a Type 1 program's clear text gives, read once; none inside when
    // the program must be run for it.
    std::optional<std::optional<std::map<uint8_t, std::string>>> FProgramEncoding;
};

} // namespace quillan
