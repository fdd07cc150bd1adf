#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace quillan {

// Draws glyphs at their exact positions along the line on an image surface. cairo places
// each glyph of show_glyphs on a whole pixel, which moves letters by up to half a pixel and
// makes the spacing of small text uneven; here each glyph is drawn from a coverage mask of its
// outline filled at its position within the pixel across (in quarters for text of ordinary
// sizes), so text is spaced as it is set. Baselines stay on whole pixels. The masks are made
// once per glyph, font and quarter and kept by the thread that draws, for every canvas it
// draws on: the pages of a document use the same few glyphs again and again, and a mask
// made for one page would otherwise be made again for each of the next.
class TCairoGlyphMasks {
public:
    // The masks of the calling thread, which alone uses them.
    static TCairoGlyphMasks& ForThisThread();

    TCairoGlyphMasks() = default;
    ~TCairoGlyphMasks();
    TCairoGlyphMasks(const TCairoGlyphMasks&) = delete;
    TCairoGlyphMasks& operator=(const TCairoGlyphMasks&) = delete;

    // Paints the context's source through the shapes of the glyphs, placed in device pixels.
    // The context's transform must be the identity; its clip and operator apply. Glyphs it
    // keeps no mask of (very large ones, and glyphs without an outline) are added to others,
    // for the caller to draw its own way.
    void Draw(cairo_t* context, cairo_scaled_font_t* font, const std::vector<cairo_glyph_t>& glyphs, bool antialias,
              std::vector<cairo_glyph_t>& others);

private:
    struct TMask {
        cairo_surface_t* Surface = nullptr; // none for a glyph without ink
        int Left = 0;                       // the mask's corner from the glyph's whole-pixel origin
        int Top = 0;
        int Width = 0;
        int Height = 0;
    };
    // Font, glyph, quarter across, anti-aliased.
    using TKey = std::tuple<cairo_scaled_font_t*, unsigned long, int, bool>;

    const TMask* Find(cairo_scaled_font_t* font, unsigned long glyph, int quarter, bool antialias);
    void Clear();

    std::map<TKey, TMask> FMasks;
    // Each font a mask was made from is referenced until the masks go, so that its address
    // cannot be taken by another font meanwhile.
    std::set<cairo_scaled_font_t*> FFonts;
    std::size_t FBytes = 0;
};

} // namespace quillan
