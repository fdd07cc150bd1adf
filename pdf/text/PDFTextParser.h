#pragma once

#include "PDFFontTextMapper.h"
#include "PDFRecognizedObject.h"
#include "pdf/common/PDFGeometry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace quillan {

class TPDFCustomFont;
class TPDFTextState;
struct TPDFStringData;

// What recognition needs of one font on one page: its vertical metrics in glyph units, its
// widths, and the mapper that gives its codes' text.
struct TPDFFontData {
    explicit TPDFFontData(TPDFCustomFont* font);
    // The width of a code (simple fonts) or CID (composite fonts) in glyph units.
    double GetWidth(uint32_t glyph) const;

    double FAscent = 0;
    double FDescent = 0;
    double FHeight = 0;
    // The height of a Type 3 font's FontBBox; 0 for other fonts.
    double FBBoxHeight = 0;
    double FMissingWidth = 1;
    TPDFCustomFont* FFont;
    TPDFFontTextMapper FMapper;
};

// One drawn string: its characters and the geometry the walk over the page compares.
struct TPDFTextBlock {
    std::vector<TPDFTextCharacter> FCharacters;
    TPDFFontData* FFontData = nullptr;
    float FFontDescent = 0;
    float FFontHeight = 0;
    // The glyphs' size on the page across the baseline.
    double FFontSize = 0;
    double FCharacterSpacing = 0;
    // The font size along the baseline in page space: the em that word gaps are measured in;
    // 0 when the font has none.
    double FEmWidth = 0;
    // The string's start point and angle (radians, the direction the glyphs advance in).
    TPointF FLocation;
    double FAngle = 0;
    // Set in vertical writing: the angle runs down the column, the location is the first
    // glyph's vertical origin.
    bool FVertical = false;
    // The angle in [0, 2π), and the location in the text's own frame (turned by minus the
    // angle), made once: the walk compares them at every character.
    float FNormalizedAngle = 0;
    TPointF FTurnedLocation;
    // One start point per character.
    std::vector<TPointF> FCharLocations;
    // The characters whose codes have no text, in order, to be left out of the words. They
    // stay until the walk so that an ActualText span over them has a character to carry its
    // text.
    std::vector<size_t> FWithoutText;
};

// Where the walk over the page's characters stands, and what the last step found.
struct TPDFTextParserState {
    size_t FBlockIndex = 0;
    size_t FCharIndex = 0;
    size_t FPreviousBlockIndex = 0;
    size_t FPreviousCharIndex = 0;
    bool FHasPrevious = false;
    bool FIsFinished = false;
    bool FIsRTL = false;
    bool FIsLineStart = false;
    bool FIsSpace = false;
    bool FIsSeparator = false;
    bool FIsWrap = false;
    bool FIsCJKWord = false;
};

// Turns the strings drawn on a page into words and lines. Work and memory stay bounded: at
// most MaxCharacterCount characters of a page are recognised, and a word is compared for
// being drawn twice only with the last MaxDuplicateCheckWords words of its line.
class TPDFTextParser {
public:
    static constexpr size_t MaxCharacterCount = 250000;
    static constexpr size_t MaxDuplicateCheckWords = 64;

    // bounds: the page's crop box (any corner order) in the recogniser's page space, whose
    // origin is the box's lower-left corner.
    explicit TPDFTextParser(const TRectF& bounds);
    ~TPDFTextParser();

    // One drawn string. location: the first glyph's origin; glyphOffsets: each glyph's start
    // along the text direction from the location; heightFactor and widthFactor: how the text
    // and current matrices scale glyph heights and widths.
    void AddBlock(const TPDFStringData& data, const TPDFTextState& textState, double angle, TPointF location,
                  const std::vector<double>& glyphOffsets, double heightFactor, double widthFactor);
    size_t GetBlockCount() const { return FBlocks.size(); }
    // The blocks added since firstBlock stand for the text (a span of marked content with an
    // ActualText): the span's first character takes the whole text and the width of its
    // string's glyphs, and the span's other characters are dropped; an empty text drops them
    // all.
    void ReplaceText(size_t firstBlock, std::u16string text);
    // Builds the lines from the blocks added so far.
    void Parse(TPDFTextLineList& lines);
    // Whether characters were left out for the limit.
    bool GetIsTruncated() const { return FTruncated; }
    size_t GetCharacterCount() const { return FCharacterCount; }

private:
    TPDFFontData* GetFontData(TPDFCustomFont* font);
    void DropCharactersWithoutText();
    void Start();
    void MoveNext();
    void UpdateFlags();
    bool IsNewLine(const TPDFTextBlock& previous, const TPDFTextBlock& current) const;
    // The block's last character up to index that is not a space.
    const TPDFTextCharacter& LastTextOf(const TPDFTextBlock& block, size_t index) const;
    // Moves past spaces that end the current block.
    void SkipTrailingSpaces();
    bool IsGap() const;
    TPDFTextWordPtr BuildWord(double lineXOffset);
    // lineBoxes: the bounds of the first part of each of lineWords.
    bool IsDuplicate(const TPDFTextWord& word, const std::vector<TPDFTextWordPtr>& lineWords,
                     const std::vector<TPDFOrientedRect>& lineBoxes) const;
    bool IsUsable(const TPDFTextCharacter& character) const;
    const TPDFTextCharacter& Current() const;
    const TPDFTextCharacter& Previous() const;

    float FWidth;
    float FHeight;
    std::vector<TPDFTextBlock> FBlocks;
    std::map<TPDFCustomFont*, std::unique_ptr<TPDFFontData>> FFontData;
    TPDFTextParserState FState;
    // The characters of the word part being built.
    std::vector<TPDFTextCharacter> FPartCharacters;
    size_t FCharacterCount = 0;
    bool FTruncated = false;
};

} // namespace quillan
