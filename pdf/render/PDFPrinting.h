#pragma once

#include "PDFRenderingInterpreter.h"

#include <memory>
#include <optional>

namespace quillan {

class TPDFPage;

// An integer rectangle; Right and Bottom lie just outside it.
struct TPDFPrintRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TPDFPrintRect&, const TPDFPrintRect&) = default;
};

// What the printing interpreter needs beyond the render parameters. The sheet is laid out in
// units (UnitsPerInch of them to the inch); the canvas has DPI device pixels to the inch.
// Before PDFPrintFinalParameters, ScaleFactor is units per PDF point; after it, device pixels
// per point.
struct TPDFPrintParameters : TPDFRenderParameters {
    TPDFPrintParameters() = default;
    explicit TPDFPrintParameters(TPDFDocumentState* state) : TPDFRenderParameters(state) {}

    bool CenterOnPageH = false;
    bool CenterOnPageV = false;
    // The paint rectangle of the sheet, in units.
    TPDFPrintRect ContentBounds;
    double DPI = 0;
    bool FitToPageWidth = false;
    int UnitsPerInch = 96;
    // The sheet's device point that lies at the canvas's (0, 0): the page's corner when the
    // page is drawn into a bitmap of its own.
    TPointF DeviceOrigin;
    // A page printed as an image is turned into shades of grey first.
    bool Grayscale = false;
};

// The sheet-space results of the placement: the final parameters and the page's rectangle.
struct TPDFPrintPlacement {
    TPDFPrintParameters Parameters;
    // The page's rectangle on the sheet in device pixels, centred on the paint rectangle.
    TRectF PageRect;
    // The paint rectangle in device pixels: nothing outside it is printed.
    TRectF ContentRect;
};

// The page placed on the sheet: the device scale (units per point times DPI per unit), the
// position of the page's top-left corner (the paint rectangle's corner, or the centred
// rectangle's on an axis with centring), and the centred rectangle. pageSize is the page's size
// in points as the view rotation turns it. Parameters without a positive DPI and units per inch
// raise EPDFException.
TPDFPrintPlacement PDFPrintFinalParameters(const TPDFPrintParameters& parameters, TSizeF pageSize);

// The rendering interpreter for printed sheets: it draws like the screen renderer, without a
// background of its own (the paper is the background), and clips everything to the sheet's
// paint rectangle.
class TPDFPrinting : public TPDFRenderingInterpreter {
public:
    // Print parameters clip to their paint rectangle; other parameters draw as the renderer.
    void Export(TPDFPage* page, const TPDFExportParameters& parameters) override;
    // Annotations follow their print flag.
    bool GetIsPrinting() const override { return true; }

protected:
    void InitializeGraphics() override;

private:
    // The paint rectangle in the canvas's device pixels.
    std::optional<TRectF> FContentClip;
};

// A page printed as an image: the bitmap and the sheet's device pixel of its top-left corner.
struct TPDFPrintImage {
    std::shared_ptr<TCanvasBitmap> Bitmap;
    int X = 0;
    int Y = 0;
};

// The page as PDFPrintPage prints it as an image on a sheet of sheetWidth × sheetHeight device
// pixels, without the sheet: pages may be rendered so on several threads at once, each page
// under its lock, and drawn on their sheets afterwards. No bitmap when nothing of the page
// lies on the sheet. The parameters' canvas is not used.
TPDFPrintImage PDFRenderPrintImage(TPDFPage& page, const TPDFPrintParameters& parameters, int sheetWidth, int sheetHeight);
// Draws a page rendered by PDFRenderPrintImage on its sheet.
void PDFDrawPrintImage(TCanvas& sheet, const TPDFPrintImage& image);

// Prints the page on the parameters' canvas (the sheet): as vector drawing, or, asImage, as
// a bitmap at the canvas's resolution (grey when the parameters say) placed where the vector
// drawing would go. The page is
// drawn under its lock. Parameters as for PDFPrintFinalParameters, before the placement.
void PDFPrintPage(TPDFPage& page, const TPDFPrintParameters& parameters, bool asImage);

} // namespace quillan
