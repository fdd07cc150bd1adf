#pragma once

#include "PDFRecognizedContent.h"
#include "PDFTextPosition.h"
#include "pdf/common/PDFGeometry.h"
#include "pdf/document/PDFViewRotation.h"

#include <cstdint>
#include <optional>

namespace quillan {

class TPDFDocument;

enum TPDFMovementDirection : uint8_t {
    mdLeft = 0,
    mdDown = 1,
    mdRight = 2,
    mdUp = 3,
    mdNextWord = 4,
    mdPreviousWord = 5,
    mdLineStart = 6,
    mdLineEnd = 7,
    mdDocumentStart = 8,
    mdDocumentEnd = 9,
};

// Where the caret stands on the page: the top of its line at the position, the line's angle
// (radians) and height, in user space.
struct TPDFDocumentCaretViewData {
    float Angle = -1;
    float Height = -1;
    TPointF TopLeft;
    friend bool operator==(const TPDFDocumentCaretViewData&, const TPDFDocumentCaretViewData&) = default;
};

// The text caret: a position in the text, the point a vertical move aims at, and where it is
// drawn.
struct TPDFDocumentCaret {
    TPDFTextPosition Position;
    TPointF StartCoordinates;
    TPDFDocumentCaretViewData ViewData;

    static TPDFDocumentCaret Invalid() { return {}; }
    bool IsValid() const { return Position.IsValid() && ViewData.Height > 0; }
    bool Same(const TPDFDocumentCaret& other) const;

    // The caret at a position: its view data, and start coordinates at its top.
    static TPDFDocumentCaret Create(TPDFDocument& document, const TPDFTextPosition& position);
    static TPDFDocumentCaretViewData GetViewData(const TPDFRecognizedContent& content, const TPDFPageTextPosition& position);
    // The position the caret reaches by one move, or none when the move has no target.
    static std::optional<TPDFTextPosition> Move(TPDFDocument& document, const TPDFDocumentCaret& caret,
                                                TPDFMovementDirection direction);
    // The arrow key's direction turned into the page's own frame for a rotated view.
    static TPDFMovementDirection RotateDirection(TPDFMovementDirection direction, TPDFViewRotation rotation);
};

} // namespace quillan
