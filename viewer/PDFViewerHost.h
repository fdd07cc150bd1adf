#pragma once

#include "PDFViewerTypes.h"

#include <string>

namespace quillan {

// What the viewer's logic needs from the window that shows it. A test gives it a host that
// only records; the widget implements it with Qt.
class IPDFViewerHost {
public:
    virtual void Invalidate() = 0;
    virtual void InvalidateRect(const TViewerRect& rect) = 0;
    // The content size or the scroll position changed: the scroll bars follow.
    virtual void ScrollRangeChanged() = 0;
    // (Re)starts the one-shot render-content delay; its end calls RenderDelayElapsed.
    virtual void StartRenderDelay(int milliseconds) = 0;
    virtual void StopRenderDelay() = 0;
    // The render queue has work: the render timer should tick until RenderTick says done.
    virtual void RenderWorkPending() = 0;
    // Asks for a document password; false when the user cancels.
    virtual bool ShowPasswordDialog(std::string& password) = 0;

protected:
    ~IPDFViewerHost() = default;
};

} // namespace quillan
