#pragma once

#include "pdf/document/PDFViewRotation.h"

#include <QImage>

#include <functional>

namespace quillan {

class TPDFPage;

// Renders the page into a premultiplied ARGB image of the given pixel size, scale pixels per
// PDF point, turned by the view rotation, on white. Returns a null image when the cancel
// function asked to stop; raises what the engine raises.
QImage PDFViewerRenderPage(TPDFPage& page, int width, int height, double scale, TPDFViewRotation angle,
                           const std::function<bool()>& cancelled);

} // namespace quillan
