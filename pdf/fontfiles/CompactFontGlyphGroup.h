#pragma once

#include "CompactFontIndex.h"
#include "Type1FontProgram.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillan {

// One font dictionary of a CID-keyed program's FDArray; defaults as in the top DICT.
class TType1FontCIDGlyphGroupData {
public:
    TPDFTransformationMatrix FontMatrix{0.001, 0, 0, 0.001, 0, 0};
    TRectF FontBBox;
    uint8_t FontType = 2;
    int32_t UniqueID = 0;
    double UnderlinePosition = -100;
    double UnderlineThickness = 50;
    int32_t CIDCount = 8720;
    std::string CIDFontName;
    std::unique_ptr<TType1FontCompactFontPrivateData> PrivateData;
};

// The FDSelect: which font dictionary each glyph uses.
class TType1FontCIDGlyphGroupSelector {
public:
    virtual ~TType1FontCIDGlyphGroupSelector() = default;

    // Read at the offset for glyphCount glyphs; none for a format other than 0 and 3.
    static std::unique_ptr<TType1FontCIDGlyphGroupSelector> Parse(TCompactFontFormatStream& stream, double offset,
                                                                  int glyphCount);

    // One font dictionary index per glyph.
    virtual std::vector<uint8_t> GetGlyphGroupIndexes() const = 0;
    // The bytes Write produces, format byte included.
    virtual int64_t GetDataLength() const = 0;
    virtual void Write(TPDFBytesStream& stream) const = 0;
};

// Format 0: one index per glyph.
class TType1FontCIDGlyphGroupArraySelector : public TType1FontCIDGlyphGroupSelector {
public:
    std::vector<uint8_t> GetGlyphGroupIndexes() const override { return FGlyphGroupIndexes; }
    int64_t GetDataLength() const override { return 1 + static_cast<int64_t>(FGlyphGroupIndexes.size()); }
    void Write(TPDFBytesStream& stream) const override;

    std::vector<uint8_t> FGlyphGroupIndexes;
};

struct TType1FontCIDGlyphGroupRange {
    uint16_t First = 0;
    uint8_t GlyphGroup = 0;
};

// Format 3: ranges of glyphs from a first glyph, ended by a sentinel.
class TType1FontCIDGlyphGroupRangeSelector : public TType1FontCIDGlyphGroupSelector {
public:
    // A glyph takes the font dictionary of the range with the largest first glyph at or
    // before it; glyphs before every range take 0.
    std::vector<uint8_t> GetGlyphGroupIndexes() const override;
    int64_t GetDataLength() const override { return 5 + 3 * static_cast<int64_t>(FRanges.size()); }
    void Write(TPDFBytesStream& stream) const override;

    std::vector<TType1FontCIDGlyphGroupRange> FRanges;
    uint16_t FSentinel = 0;
    int FGlyphCount = 0;
};

} // namespace quillan
