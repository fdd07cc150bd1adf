#pragma once

#include <cstdint>
#include <map>
#include <string_view>

namespace quillan {

// The vertical forms of an OpenType font's glyphs, as its GSUB table gives them: the single
// substitutions of the 'vert' feature (or of 'vrt2' in a font without vert, which also
// turns proportional Latin on its side and so is second choice) of the first script that has
// one among Han, kana, Hangul, Bopomofo, the default script and then any other, in its
// default language. Lookups apply in their list order, as a shaper applies them.
class TVerticalGlyphForms {
public:
    // The forms a GSUB table gives; none for a table that is missing, damaged, or has no such
    // feature. Every offset is checked against the table, so any bytes are safe to read.
    static TVerticalGlyphForms Read(std::string_view gsub);

    // The glyph's vertical form, or the glyph itself when it has none.
    std::uint32_t Map(std::uint32_t glyph) const;
    bool IsEmpty() const { return FForms.empty(); }
    std::size_t GetCount() const { return FForms.size(); }

private:
    std::map<std::uint16_t, std::uint16_t> FForms;
};

} // namespace quillan
