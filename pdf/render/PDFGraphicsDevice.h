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
    // Draws the form's content, without its own matrix, onto the parameters' canvas: the CTM
    // starts as ctm (mapping the form's space onto the canvas), and the drawing is clipped to
    // clip (in form space) when one is given. The background stays as it is.
    void ExportContent(TPDFFormXObject* form, TPDFResources* resources, const TPDFRenderParameters& parameters,
                       const TPDFTransformationMatrix& ctm, const TRectF* clip, TPDFRenderingInterpreter* outer);
    // The same for a command list (a Type 3 glyph's procedure) drawn under ctm.
    void ExportCommands(const TPDFCommandList& commands, const TPDFRenderParameters& parameters,
                        const TPDFTransformationMatrix& ctm, TPDFRenderingInterpreter* outer);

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

// Renders one page at the resolution on white, rotated by the view rotation, on canvases of
// the factory (cairo's unless another is given). A page whose bitmap would exceed the canvas
// limits raises EPDFException instead of allocating.
std::shared_ptr<TCanvasBitmap> PDFRenderPage(TPDFPage& page, double dpi, TPDFViewRotation angle = ra0,
                                             std::function<bool()> cancel = {}, ICanvasFactory* factory = nullptr);

} // namespace quillan
