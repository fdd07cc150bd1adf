#pragma once

#include "PDFTextPosition.h"
#include "pdf/content/images/PDFDocumentImage.h"
#include "pdf/common/PDFGeometry.h"
#include "pdf/common/PDFReferencedObject.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillan {

// One recognised glyph: its box on the page (document space, y upwards), the size it was
// drawn at, and its text (usually one character; several for a ligature; U+FFFD when the
// font does not say what the glyph means).
struct TPDFTextCharacter {
    TPDFOrientedRect Bounds;
    float FontSize = 0;
    std::u16string Text;
};

// The hit codes recognised objects answer with, as the viewer's hit test knows them.
constexpr int32_t PDFRecognizedImageHitCode = 2;
constexpr int32_t PDFRecognizedTextHitCode = 4;

// Something found on a page that the viewer can point at.
class TPDFRecognizedObject : public TPDFReferencedObject {
public:
    virtual int32_t GetHitCode() const = 0;
};

// Text with a box; the text is made on first request and kept.
class TPDFTextObject : public TPDFRecognizedObject {
public:
    int32_t GetHitCode() const override { return PDFRecognizedTextHitCode; }
    const TPDFOrientedRect& GetBounds() const { return FBounds; }
    const std::u16string& GetText() const;
    // The text as UTF-8.
    std::string GetTextUTF8() const;

    TPDFOrientedRect FBounds;

protected:
    virtual std::u16string CreateText() const = 0;

private:
    mutable std::optional<std::u16string> FText;
};

// The characters of a word that lie on one line: the whole word, or one piece of a word
// hyphenated across lines.
class TPDFTextWordPart : public TPDFTextObject {
public:
    int32_t GetCharacterCount() const { return static_cast<int32_t>(FCharacters.size()); }

    std::vector<TPDFTextCharacter> FCharacters;
    // The word ends with this part.
    bool FWordEnded = false;
    // The word's number on the page, from 1.
    int32_t FWordIndex = 0;
    // The offset of the part's first character within its word.
    int32_t FWrapOffset = 0;

protected:
    std::u16string CreateText() const override;
};

using TPDFTextWordPartPtr = TPDFPtr<TPDFTextWordPart>;

// A word: one part, or two or more when it is hyphenated across lines. Its text leaves out
// the hyphens at the line ends.
class TPDFTextWord : public TPDFTextObject {
public:
    const std::vector<TPDFTextCharacter>& GetCharacters() const;
    const std::vector<TPDFOrientedRect>& GetBoundsList() const;
    int32_t GetCharacterCount() const;

    std::vector<TPDFTextWordPartPtr> FWordPartList;
    int32_t FIndex = 0;

protected:
    std::u16string CreateText() const override;

private:
    mutable std::optional<std::vector<TPDFTextCharacter>> FCharacters;
    mutable std::optional<std::vector<TPDFOrientedRect>> FBoundsList;
};

using TPDFTextWordPtr = TPDFPtr<TPDFTextWord>;

// One line of text: the words that start on it, left to right, and the word parts that lie on
// it. Its bounds cover every part, in the frame of the line's angle.
class TPDFTextLine : public TPDFTextObject {
public:
    // Computes the bounds from the parts.
    void UpdateBounds();
    double GetAngle() const { return FBounds.Angle; }
    // The line's parts in reading order (left to right in the line's frame).
    std::vector<TPDFTextWordPartPtr> GetOrderedParts() const;
    // The position of the character nearest to the point (in the line's frame), or invalid
    // when the line has no characters.
    TPDFPageTextPosition GetNearestPosition(TPointF point) const;
    // The boxes that show the part of the range on this line, one per run of adjacent parts.
    // start and end as TPDFTextLineList::ResolveRange gives them. A new box begins where the
    // next character starts more than twice its width after the box.
    std::vector<TPDFOrientedRect> GetHighlightRects(const TPDFPageTextPosition& start, const TPDFPageTextPosition& end) const;
    // Whether the position lies on one of the line's parts.
    bool ContainsPosition(const TPDFPageTextPosition& position) const;
    // Whether the point lies within a part, each widened by the margins.
    bool PartContains(TPointF point, float marginX, float marginY) const;

    std::vector<TPDFTextWordPtr> FWordList;
    std::vector<TPDFTextWordPartPtr> FWordPartList;

protected:
    std::u16string CreateText() const override;
};

using TPDFTextLinePtr = TPDFPtr<TPDFTextLine>;

// An image drawn on the page, with its axis-aligned box (document space).
class TPDFImage : public TPDFRecognizedObject {
public:
    int32_t GetHitCode() const override { return PDFRecognizedImageHitCode; }

    TRectF FBounds;
    TPDFPtr<TPDFDocumentImage> FDocumentImage;
};

using TPDFImagePtr = TPDFPtr<TPDFImage>;

// A page's lines in recognition order, with the flat list of their words made on demand.
class TPDFTextLineList {
public:
    void Add(TPDFTextLinePtr line);
    int32_t Count() const { return static_cast<int32_t>(FLines.size()); }
    const TPDFTextLinePtr& operator[](int32_t index) const { return FLines[static_cast<size_t>(index)]; }
    const std::vector<TPDFTextLinePtr>& GetLines() const { return FLines; }
    // Every line's words in order: word number n is element n - 1.
    const std::vector<TPDFTextWordPtr>& GetWords() const;
    // The line at a point: one whose bounds and one of whose parts contain it widened by
    // marginX only wins at once; otherwise the last one that contains it widened by both.
    TPDFTextLinePtr Find(TPointF point, float marginX, float marginY) const;
    // The range's start and end as concrete word numbers and offsets (word 0 and negative
    // offsets resolved); false for an invalid range or a page without words.
    bool ResolveRange(const TPDFPageTextRange& range, TPDFPageTextPosition& start, TPDFPageTextPosition& end) const;

private:
    std::vector<TPDFTextLinePtr> FLines;
    mutable std::optional<std::vector<TPDFTextWordPtr>> FWords;
};

} // namespace quillan
