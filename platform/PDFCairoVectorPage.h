#pragma once

#include "platform/PDFCanvas.h"

#include <memory>
#include <string>

struct _cairo_surface;

namespace quillan {

enum class TCairoVectorFormat { PDF, SVG };

// One page drawn through a canvas into an SVG or a one-page PDF file image in memory: paths
// stay paths and glyphs stay text, at full precision. The canvas's device pixels are 1/dpi
// inch; what the format cannot express cairo rasterises at that resolution. Failures raise
// ECanvasException.
class TCairoVectorPage {
public:
    // Pages at most this many points wide or high: the largest page a PDF reader accepts.
    static constexpr double MaxPageSide = 14400;

    TCairoVectorPage(TCairoVectorFormat format, double widthPoints, double heightPoints, double dpi);
    ~TCairoVectorPage();
    TCairoVectorPage(const TCairoVectorPage&) = delete;
    TCairoVectorPage& operator=(const TCairoVectorPage&) = delete;

    // Valid until Finish.
    TCanvas& GetCanvas() { return *FCanvas; }
    // Ends the page and gives the file's bytes.
    std::string Finish();

private:
    std::string FData;
    _cairo_surface* FSurface = nullptr;
    std::unique_ptr<TCanvas> FCanvas;
};

} // namespace quillan
