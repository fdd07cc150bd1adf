#pragma once

#include "PDFRecognizedContent.h"
#include "PDFTextPosition.h"
#include "pdf/common/PDFGeometry.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillan {

class TPDFDocument;

// A colour that stands for the look and feel's own choice rather than a value.
inline constexpr uint32_t PDFDefaultSelectionColor = 66051;

inline constexpr int32_t PDFImageSelectionHitCode = 2;
inline constexpr int32_t PDFTextHighlightHitCode = 8192;
inline constexpr int32_t PDFTextSelectionHitCode = 16384;

// The page's recognised content (recognised now when needed), or none for a page the
// document does not have. A page that a worker is drawing and that has no content yet is
// waited for, or, without wait, answers none.
TPDFRecognizedContentPtr PDFGetPageContent(TPDFDocument& document, int32_t pageIndex, bool wait = true);

// What the user has marked: a text stretch, a highlight or (part of) an image. Colours are
// ARGB values; PDFDefaultSelectionColor leaves the colour to the look and feel.
class TPDFCustomSelection {
public:
    virtual ~TPDFCustomSelection() = default;
    virtual int32_t GetHitCode() const = 0;
    virtual bool Contains(const TPDFPosition&) const { return false; }
    virtual bool Same(const TPDFCustomSelection* other) const { return other && other->GetHitCode() == GetHitCode(); }

    uint32_t FBackColor = PDFDefaultSelectionColor;
    uint32_t FFrameColor = PDFDefaultSelectionColor;
};

// A recognised image, whole or clipped to a rectangle of it.
class TPDFImageSelection : public TPDFCustomSelection {
public:
    TPDFImageSelection(TPDFImagePtr image, int32_t pageIndex, const TRectF& clipRect = {});
    int32_t GetHitCode() const override { return PDFImageSelectionHitCode; }
    bool Contains(const TPDFPosition& position) const override;
    bool Same(const TPDFCustomSelection* other) const override;
    // The clip rectangle when one is set, else the image's bounds; normalised (Top the larger y).
    TRectF GetBounds() const;

    TPDFImagePtr FImage;
    int32_t FPageIndex = -1;
    // Empty: the whole image.
    TRectF FClipRect;
};

// Ranges of text marked on the pages. The rectangles that show them are made per page on
// the first request and kept until the ranges change.
class TPDFTextHighlight : public TPDFCustomSelection {
public:
    TPDFTextHighlight(TPDFDocument* document, std::vector<TPDFPageTextRange> ranges);
    int32_t GetHitCode() const override { return PDFTextHighlightHitCode; }
    bool Contains(const TPDFPosition& position) const override;
    bool Same(const TPDFCustomSelection* other) const override;
    // Axis-aligned rectangles in the page's user space.
    const std::vector<TRectF>& GetPageRects(int32_t pageIndex) const;
    const std::vector<TPDFPageTextRange>& GetRanges() const { return FRanges; }
    // Removes every range equal to this one; true when one was removed.
    bool Exclude(const TPDFPageTextRange& range);

protected:
    std::vector<TPDFPageTextRange> FRanges;
    TPDFDocument* FDocument;

private:
    mutable std::map<int32_t, std::vector<TRectF>> FRects;
};

// The user's text selection: a highlight with its text.
class TPDFTextSelection : public TPDFTextHighlight {
public:
    using TPDFTextHighlight::TPDFTextHighlight;
    int32_t GetHitCode() const override { return PDFTextSelectionHitCode; }
    // The text of the ranges, lines ended by CR LF; converted once.
    const std::u16string& GetText() const;

private:
    mutable std::optional<std::u16string> FText;
};

// Services of the recognised text that selecting needs.
class TPDFSelectionUtils {
public:
    // The text of the ranges in order: a line break between two ranges of one page (unless
    // the text is empty or ends with one), ranges of different pages joined as they are.
    static std::u16string ConvertToString(TPDFDocument& document, const std::vector<TPDFPageTextRange>& ranges);
    // The axis-aligned rectangles that show the range on its page's content.
    static std::vector<TRectF> GetRangeRects(const TPDFRecognizedContent& content, const TPDFPageTextRange& range);
    // The line at a page point, widened by 15 × 5 screen pixels at the document scale.
    static TPDFTextLinePtr FindLineAt(const TPDFRecognizedContent& content, TPointF point, float scale);
    // The text position where a press at the point starts a selection: the nearest position
    // on the line at the point; invalid off text.
    static TPDFPageTextPosition FindStartTextPosition(const TPDFRecognizedContent& content, TPointF point, float scale);
    // The position nearest to a pointer on its page: the line under it, else the nearest line.
    // A page without lines answers on the anchor's line.
    static TPDFTextPosition FindNearestTextPosition(TPDFDocument& document, const TPDFPosition& pointer,
                                                    const TPDFTextPosition& anchor);
    // The ranges from one position to another, in document order: one range on one page; the
    // first page to its end, whole pages between, the last page from its start.
    static std::vector<TPDFPageTextRange> MakeRangeList(const TPDFTextPosition& anchor, const TPDFTextPosition& position);
    // The end offset of a word as a word selection takes it: without the hyphen or separator
    // at a part's end where the word did not end there.
    static int32_t GetWordEndOffset(const TPDFRecognizedContent& content, int32_t wordIndex);
    // The word, the line and the page at a point; invalid when there is none.
    static TPDFPageTextRange GetWordRange(const TPDFRecognizedContent& content, int32_t pageIndex, TPointF point, float scale);
    static TPDFPageTextRange GetLineRange(const TPDFRecognizedContent& content, int32_t pageIndex, TPointF point, float scale);
};

} // namespace quillan
