#pragma once

#include "viewer/PDFPreviewLayout.h"
#include "viewer/PDFViewerTypes.h"
#include "pdf/document/PDFViewRotation.h"

namespace quillan {

class TPDFCustomViewer;

// Where a reader was in a document: the page at the top of the view and how far into it the
// view starts, the horizontal position, the zoom, the layout and the rotation. Positions are
// pixels at the stored zoom, so that the same window shows exactly the same picture again.
struct TReadingState {
    int Page = 0;
    int OffsetY = 0;
    int Left = 0;
    int ZoomFactor = 100;
    TPDFZoomMode ZoomMode = pzmNone;
    TPDFViewRotation Rotation = ra0;
    TPreviewLayout Layout;
    bool operator==(const TReadingState&) const = default;
};

TReadingState CaptureReadingState(const TPDFCustomViewer& viewer);
// Shows the loaded document as the state says; pages beyond the document's end give its last
// page. The view history starts again from the place restored.
void ApplyReadingState(TPDFCustomViewer& viewer, const TReadingState& state);

} // namespace quillan
