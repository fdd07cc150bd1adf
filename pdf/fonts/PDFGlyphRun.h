#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillan {

// One glyph of text laid out for a form field's appearance.
struct TPDFGlyph {
    int32_t FIndex = 0;
    // An adjustment in thousandths of text space; positive moves the next glyph back.
    double FOffset = 0;
    // The glyph's own advance.
    double FWidth = 0;

    double GetActualWidth() const { return FWidth - FOffset; }
};

using TPDFGlyphList = std::vector<TPDFGlyph>;

// A run of glyphs with the sum of their actual widths, written to a content stream in the
// byte form of its font class.
class TPDFGlyphRun {
public:
    TPDFGlyphRun() = default;
    explicit TPDFGlyphRun(TPDFGlyphList glyphs);
    virtual ~TPDFGlyphRun() = default;

    void Append(const TPDFGlyph& glyph);
    void Append(const TPDFGlyphRun& run);
    void Prepend(const TPDFGlyph& glyph);
    // Puts the other run's glyphs in front of this one's, taking them from its last to its
    // first: a glyph other than the space goes to the very front and moves the insertion
    // point for spaces on by one; a space goes to that insertion point.
    void Prepend(const TPDFGlyphRun& run, int32_t spaceGlyphIndex);
    // Does nothing on an empty run.
    void RemoveLast();

    // One slot per byte of the text data and a final one, as shown strings carry them: all
    // 0 but each glyph's offset at its first byte. Empty for an empty run.
    std::vector<double> GetGlyphOffsets() const;
    // The glyph indices as the string a content stream shows.
    virtual std::string GetTextData() const = 0;
    virtual uint32_t GetByteCountPerGlyph() const = 0;
    // A new empty run of the same class.
    virtual std::unique_ptr<TPDFGlyphRun> CreateCompatible() const = 0;
    bool GetEmpty() const { return FGlyphs.empty(); }

    const TPDFGlyphList& GetGlyphs() const { return FGlyphs; }
    double GetWidth() const { return FWidth; }

protected:
    TPDFGlyphList FGlyphs;
    double FWidth = 0;
};

// Two big-endian bytes per glyph (fonts with an Identity encoding).
class TPDFCompositeFontGlyphRun : public TPDFGlyphRun {
public:
    using TPDFGlyphRun::TPDFGlyphRun;

    std::string GetTextData() const override;
    uint32_t GetByteCountPerGlyph() const override { return 2; }
    std::unique_ptr<TPDFGlyphRun> CreateCompatible() const override;
};

// A laid-out text and, when the font needs one written, the text of each glyph index for its
// ToUnicode CMap.
struct TPDFGlyphMappingResult {
    std::unique_ptr<TPDFGlyphRun> FGlyphRun;
    std::optional<std::map<uint16_t, std::string>> FMapping;
};

} // namespace quillan
