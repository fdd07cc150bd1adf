#pragma once

#include "PDFRenderingInterpreter.h"

#include <functional>
#include <memory>
#include <optional>

namespace quillan {

// Draws a page on a canvas: the target rectangle is filled with white, then the content is
// drawn. Offscreen images (transparency groups, soft masks) are drawn by devices that keep
// their transparent background and start from a given matrix.
class TPDFGraphicsDevice : public TPDFRenderingInterpreter {
public:
    // Whether a page starts on white (the default) or on what the canvas holds.
    void SetFillBackground(bool fill) { FFillBackground = fill; }
    // Draws the form's content, without its own matrix, onto the parameters' canvas: the CTM
    // starts as ctm (mapping the form's space onto the canvas), and the drawing is clipped to
    // clip (in form space) when one is given. The background stays as it is.
    void ExportContent(TPDFFormXObject* form, TPDFResources* resources, const TPDFRenderParameters& parameters,
                       const TPDFTransformationMatrix& ctm, const TRectF* clip, TPDFRenderingInterpreter* outer);

protected:
    void CreateGraphics() override;
    void InitializeTransformMatrix() override;
    void DoExport(const TPDFCommandList& commands) override;

private:
    bool FFillBackground = true;
    std::optional<TPDFTransformationMatrix> FInitialTransformMatrix;
    TPDFFormXObject* FContentForm = nullptr;
    TPDFResources* FContentResources = nullptr;
    std::optional<TRectF> FContentClip;
};

class TPDFPage;

// How PDFRenderPage draws a page beyond its resolution.
struct TPDFPageRenderOptions {
    TPDFViewRotation Angle = ra0;
    // On white, or on a transparent background.
    bool FillBackground = true;
    // Only this part of the page, in pixels of the whole page drawn at the resolution (the
    // bitmap gets its size); the whole page when none. An area that leaves the page keeps
    // its size, transparent or white beyond the page's edge.
    std::optional<TCanvasRect> Area;
    std::function<bool()> Cancel;
    // Cairo's canvases unless another factory is given.
    ICanvasFactory* Factory = nullptr;
};

// Renders one page at the resolution on white, rotated by the view rotation, on canvases of
// the factory (cairo's unless another is given). A page whose bitmap would exceed the canvas
// limits raises EPDFException instead of allocating.
std::shared_ptr<TCanvasBitmap> PDFRenderPage(TPDFPage& page, double dpi, TPDFViewRotation angle = ra0,
                                             std::function<bool()> cancel = {}, ICanvasFactory* factory = nullptr);
std::shared_ptr<TCanvasBitmap> PDFRenderPage(TPDFPage& page, double dpi, const TPDFPageRenderOptions& options);
// Draws the page (or the options' area of it) on a canvas of the area's size, such as a page
// of a vector document; the factory makes the offscreen canvases.
void PDFRenderPageOn(TPDFPage& page, double dpi, TCanvas& canvas, const TPDFPageRenderOptions& options);
// The size in whole pixels of the page drawn at the resolution with the view rotation; raises
// EPDFException for a resolution that is not a positive number or a size beyond the canvas
// limits.
TCanvasRect PDFPagePixelBounds(TPDFPage& page, double dpi, TPDFViewRotation angle = ra0);

} // namespace quillan
