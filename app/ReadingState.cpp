/*
 * Turns the viewer's position into a storable state and back. The position is anchored to a page
 * and an offset into it, so it can be carried over to another zoom. Applying goes from rotation
 * and layout to zoom and only then to the scroll position, since the earlier steps move the pages.
 */
#include "ReadingState.h"

#include "viewer/PDFCustomViewer.h"

#include <algorithm>
#include <climits>

namespace quillan {

TReadingState CaptureReadingState(const TPDFCustomViewer& viewer)
{
    TReadingState state;
    state.ZoomFactor = viewer.GetZoomFactor();
    state.ZoomMode = viewer.GetZoomMode();
    state.Rotation = viewer.GetRotationAngle();
    state.Layout = viewer.GetLayout();
    state.Left = viewer.GetLeftTop().X;
    state.Page = viewer.GetCurrentPageIndex();
    // The page at the top edge of the view anchors the position.
    for (int i = 0; i < viewer.GetPageCount(); ++i) {
        const TViewerRect& bounds = viewer.GetPage(i).FBounds;
        if (!bounds.IsEmpty() && bounds.Bottom > 0) {
            state.Page = i;
            // Bounds are relative to the view: a page whose top is at -300 gives an offset of 300.
            state.OffsetY = -bounds.Top;
            break;
        }
    }
    return state;
}

void ApplyReadingState(TPDFCustomViewer& viewer, const TReadingState& state)
{
    if (!viewer.IsDocumentLoaded() || viewer.GetPageCount() == 0)
        return;
    const int page = std::clamp(state.Page, 0, viewer.GetPageCount() - 1);
    viewer.SetRotationAngle(state.Rotation);
    viewer.SetLayout(state.Layout);
    viewer.SetSelPageIndex(page);
    if (state.ZoomMode == pzmNone)
        viewer.SetZoomFactor(state.ZoomFactor);
    viewer.SetZoomMode(state.ZoomMode);
    // Selected again because the zoom may have moved the view.
    viewer.SetSelPageIndex(page);
    viewer.LayoutChanged();
    // A fit mode may give another factor in another window: the offset follows the zoom.
    const long long offset = state.ZoomFactor > 0
                                 ? static_cast<long long>(state.OffsetY) * viewer.GetZoomFactor() / state.ZoomFactor
                                 : 0;
    // An offset of 300 stored at 100 % becomes 450 at 150 %. Adding the scroll position to the
    // page's top turns view coordinates into document ones.
    const TViewerPoint now = viewer.GetLeftTop();
    const long long top = static_cast<long long>(now.Y) + viewer.GetPage(page).FBounds.Top + offset;
    viewer.SetLeftTop({state.Left, static_cast<int>(std::clamp<long long>(top, 0, INT_MAX))});
    viewer.ClearViewStateHistory();
}

} // namespace quillan
