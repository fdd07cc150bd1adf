#include "platform/PDFCairoGlyphMasks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace quillan {

namespace {

// Glyphs whose ink is larger than this a side get no mask: few of them are drawn, and their
// masks would be large.
constexpr double MaxMaskSide = 256;
// Masks kept per thread; beyond this all are dropped before the next run and made again as
// needed.
constexpr size_t MaxMaskBytes = size_t(16) << 20;
// Scaled fonts kept alive by the masks per thread (each holds its face and font data): past
// this many, as when documents come and go, all are let go before the next run.
constexpr size_t MaxMaskFonts = 256;
// A run whose glyphs spread over more pixels than this is drawn glyph by glyph rather than
// through one mask of the whole run.
constexpr int64_t MaxRunMaskPixels = int64_t(1) << 22;

// How finely glyphs of the font are placed within a pixel: quarters for text up to 24 pixels
// an em, halves up to 48, whole pixels above, where a fraction no longer shows in the
// spacing and the masks of big glyphs would be kept four times over.
int StepsPerPixel(cairo_scaled_font_t* font)
{
    cairo_matrix_t scale;
    cairo_scaled_font_get_scale_matrix(font, &scale);
    const double size = std::sqrt(std::fabs(scale.xx * scale.yy - scale.xy * scale.yx));
    return size < 24 ? 4 : size < 48 ? 2 : 1;
}

// The position across split into a whole pixel and the nearest step within it, counted in
// quarters (0 to 3).
void SplitPosition(double position, int steps, int& pixel, int& quarter)
{
    const double nearest = std::round(position * steps);
    const double whole = std::floor(nearest / steps);
    pixel = int(whole);
    quarter = int(nearest - whole * steps) * (4 / steps);
}

} // namespace

TCairoGlyphMasks& TCairoGlyphMasks::ForThisThread()
{
    thread_local TCairoGlyphMasks masks;
    return masks;
}

TCairoGlyphMasks::~TCairoGlyphMasks()
{
    Clear();
}

void TCairoGlyphMasks::Clear()
{
    for (auto& [key, mask] : FMasks)
        if (mask.Surface)
            cairo_surface_destroy(mask.Surface);
    FMasks.clear();
    for (cairo_scaled_font_t* font : FFonts)
        cairo_scaled_font_destroy(font);
    FFonts.clear();
    FBytes = 0;
}

const TCairoGlyphMasks::TMask* TCairoGlyphMasks::Find(cairo_scaled_font_t* font, unsigned long glyph, int quarter,
                                                      bool antialias)
{
    const TKey key{font, glyph, quarter, antialias};
    if (auto found = FMasks.find(key); found != FMasks.end())
        return &found->second;

    cairo_glyph_t placed{glyph, quarter / 4.0, 0};
    cairo_text_extents_t ink;
    cairo_scaled_font_glyph_extents(font, &placed, 1, &ink);
    if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS || !std::isfinite(ink.width) ||
        !std::isfinite(ink.height) || ink.width > MaxMaskSide || ink.height > MaxMaskSide)
        return nullptr;

    TMask mask;
    if (ink.width > 0 && ink.height > 0) {
        // A pixel of margin on each side: anti-aliasing reaches past the ink's box. The
        // outline comes through cairo, which keeps the font's face to one thread at a time.
        mask.Left = int(std::floor(placed.x + ink.x_bearing)) - 1;
        mask.Top = int(std::floor(placed.y + ink.y_bearing)) - 1;
        mask.Width = int(std::ceil(placed.x + ink.x_bearing + ink.width)) + 1 - mask.Left;
        mask.Height = int(std::ceil(placed.y + ink.y_bearing + ink.height)) + 1 - mask.Top;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, mask.Width, mask.Height);
        cairo_t* context = cairo_create(surface);
        cairo_set_antialias(context, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        cairo_set_scaled_font(context, font);
        cairo_translate(context, -mask.Left, -mask.Top);
        cairo_glyph_path(context, &placed, 1);
        cairo_fill(context);
        const bool drawn = cairo_status(context) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(context);
        cairo_surface_flush(surface);
        if (!drawn || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return nullptr;
        }
        mask.Surface = surface;
        FBytes += size_t(cairo_image_surface_get_stride(surface)) * size_t(mask.Height);
    }
    if (FFonts.insert(font).second)
        cairo_scaled_font_reference(font);
    return &FMasks.emplace(key, mask).first->second;
}

void TCairoGlyphMasks::Draw(cairo_t* context, cairo_scaled_font_t* font, const std::vector<cairo_glyph_t>& glyphs,
                            bool antialias, std::vector<cairo_glyph_t>& others)
{
    // Dropped between runs only, so that the masks of this run stay valid while it is drawn.
    if (FBytes > MaxMaskBytes || FFonts.size() > MaxMaskFonts)
        Clear();
    struct TPlaced {
        const TMask* Mask;
        int X, Y; // the mask's corner in device pixels
    };
    const int steps = StepsPerPixel(font);
    std::vector<TPlaced> placed;
    placed.reserve(glyphs.size());
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const cairo_glyph_t& glyph : glyphs) {
        int pixelX = 0, quarter = 0;
        SplitPosition(glyph.x, steps, pixelX, quarter);
        // Baselines stay on whole pixels, as the best renderers keep them: the feet of the
        // letters stay crisp, and a line of text shares one mask per glyph.
        const int pixelY = int(std::round(glyph.y));
        const TMask* mask = Find(font, glyph.index, quarter, antialias);
        if (!mask) {
            others.push_back(glyph);
        } else if (mask->Surface) {
            const TPlaced at{mask, pixelX + mask->Left, pixelY + mask->Top};
            placed.push_back(at);
            left = std::min(left, at.X);
            top = std::min(top, at.Y);
            right = std::max(right, at.X + mask->Width);
            bottom = std::max(bottom, at.Y + mask->Height);
        }
    }
    if (placed.empty())
        return;
    const int64_t area = (int64_t(right) - left) * (int64_t(bottom) - top);
    if (placed.size() == 1 || area > MaxRunMaskPixels) {
        for (const TPlaced& at : placed)
            cairo_mask_surface(context, at.Mask->Surface, at.X, at.Y);
        return;
    }
    // The glyphs' coverages added up in one mask for the run, which is painted once: far
    // cheaper than painting through each glyph's mask in turn.
    cairo_surface_t* run = cairo_image_surface_create(CAIRO_FORMAT_A8, right - left, bottom - top);
    if (cairo_surface_status(run) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(run);
        return;
    }
    cairo_surface_flush(run);
    unsigned char* target = cairo_image_surface_get_data(run);
    const int targetStride = cairo_image_surface_get_stride(run);
    for (const TPlaced& at : placed) {
        const unsigned char* source = cairo_image_surface_get_data(at.Mask->Surface);
        const int sourceStride = cairo_image_surface_get_stride(at.Mask->Surface);
        for (int row = 0; row < at.Mask->Height; ++row) {
            const unsigned char* in = source + std::ptrdiff_t(row) * sourceStride;
            unsigned char* out = target + std::ptrdiff_t(at.Y - top + row) * targetStride + (at.X - left);
            for (int column = 0; column < at.Mask->Width; ++column)
                out[column] = (unsigned char)std::min(255, out[column] + in[column]);
        }
    }
    cairo_surface_mark_dirty(run);
    cairo_mask_surface(context, run, left, top);
    cairo_surface_destroy(run);
}

} // namespace quillan
