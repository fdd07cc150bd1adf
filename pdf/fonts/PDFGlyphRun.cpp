/*
 * Keeps a list of glyphs together with the sum of their actual widths, which every change to the
 * list updates in step, so GetWidth needs no walk. The text data and the offsets use the same
 * number of bytes per glyph, so that an offset lines up with the first byte of its glyph.
 */
#include "PDFGlyphRun.h"

namespace quillan {

TPDFGlyphRun::TPDFGlyphRun(TPDFGlyphList glyphs) : FGlyphs(std::move(glyphs))
{
    for (const TPDFGlyph& glyph : FGlyphs)
        FWidth += glyph.GetActualWidth();
}

void TPDFGlyphRun::Append(const TPDFGlyph& glyph)
{
    FGlyphs.push_back(glyph);
    FWidth += glyph.GetActualWidth();
}

void TPDFGlyphRun::Append(const TPDFGlyphRun& run)
{
    // A copy first: the run may be this one.
    const TPDFGlyphList glyphs = run.FGlyphs;
    for (const TPDFGlyph& glyph : glyphs)
        Append(glyph);
}

void TPDFGlyphRun::Prepend(const TPDFGlyph& glyph)
{
    FGlyphs.insert(FGlyphs.begin(), glyph);
    FWidth += glyph.GetActualWidth();
}

void TPDFGlyphRun::Prepend(const TPDFGlyphRun& run, int32_t spaceGlyphIndex)
{
    // Copied because inserting would invalidate the iterators if the run is this one.
    const TPDFGlyphList glyphs = run.FGlyphs;
    size_t counter = 0;
    for (auto it = glyphs.rbegin(); it != glyphs.rend(); ++it) {
        // Putting a, space, b before X goes: b X with counter 1, then b space X, then a b space X
        // with counter 2.
        if (it->FIndex != spaceGlyphIndex) {
            FGlyphs.insert(FGlyphs.begin(), *it);
            ++counter;
        } else {
            FGlyphs.insert(FGlyphs.begin() + static_cast<std::ptrdiff_t>(counter), *it);
        }
        FWidth += it->GetActualWidth();
    }
}

void TPDFGlyphRun::RemoveLast()
{
    if (FGlyphs.empty())
        return;
    // The width is taken off while the glyph is still in the list.
    FWidth -= FGlyphs.back().GetActualWidth();
    FGlyphs.pop_back();
}

std::vector<double> TPDFGlyphRun::GetGlyphOffsets() const
{
    if (FGlyphs.empty())
        return {};
    const size_t bytes = GetByteCountPerGlyph();
    // At two bytes per glyph, three glyphs give eight slots: the offsets are at 0, 2 and 4 and the
    // others stay 0.
    std::vector<double> offsets(bytes * (FGlyphs.size() + 1), 0.0);
    for (size_t i = 0; i < FGlyphs.size(); ++i)
        offsets[bytes * i] = FGlyphs[i].FOffset;
    return offsets;
}

std::string TPDFCompositeFontGlyphRun::GetTextData() const
{
    std::string data;
    data.reserve(2 * FGlyphs.size());
    for (const TPDFGlyph& glyph : FGlyphs) {
        // High byte first: index 0x0123 is written as 01 23. Only the low 16 bits of the index are
        // kept.
        data += static_cast<char>((glyph.FIndex >> 8) & 0xFF);
        data += static_cast<char>(glyph.FIndex & 0xFF);
    }
    return data;
}

std::unique_ptr<TPDFGlyphRun> TPDFCompositeFontGlyphRun::CreateCompatible() const
{
    return std::make_unique<TPDFCompositeFontGlyphRun>();
}

} // namespace quillan
