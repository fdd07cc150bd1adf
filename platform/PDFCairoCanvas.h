#pragma once

#include "platform/PDFCanvas.h"

#include <memory>
#include <optional>

// The graphics library's handle types, declared as its own header declares them, so that
// this header does not pull the library into the code that includes it.
struct _cairo;
struct _cairo_surface;

namespace quillan {

// Makes cairo canvases; immutable, so one instance serves every thread.
class TCairoCanvasFactory final : public ICanvasFactory {
public:
    static TCairoCanvasFactory& Instance();
    // Canvases that never anti-alias edges or glyphs, whatever the drawing asks (to check
    // line art pixel by pixel).
    static TCairoCanvasFactory& Aliased();
    std::unique_ptr<TCanvas> CreateCanvas(std::shared_ptr<TCanvasBitmap> target) override;

private:
    explicit TCairoCanvasFactory(bool smoothing) : FSmoothing(smoothing) {}
    bool FSmoothing;
};

// The canvas on a cairo image surface that shares the bitmap's pixel memory, or on a surface
// without pixels of its own (a page of a vector document), whose drawing cannot be read back.
class TCairoCanvas final : public TCanvas {
public:
    explicit TCairoCanvas(std::shared_ptr<TCanvasBitmap> target);
    // Draws on the surface, which it references, as a device of width × height pixels; the
    // surface's device scale says how large a pixel is. CopyPixels gives transparent pixels.
    TCairoCanvas(_cairo_surface* surface, int width, int height);
    ~TCairoCanvas() override;
    TCairoCanvas(const TCairoCanvas&) = delete;
    TCairoCanvas& operator=(const TCairoCanvas&) = delete;

    int GetWidth() const override;
    int GetHeight() const override;

    // From now on SetSmoothing and fonts that ask for anti-aliasing are ignored.
    void ForbidSmoothing();
    bool KeepsText() const override { return FKeepsText; }

    void BeginPaint(const TCanvasRect& rect) override;
    void EndPaint() override;

    void SetSmoothing(bool smoothing) override;
    bool GetSmoothing() const override { return FSmoothing; }
    void SetInterpolation(TCanvasInterpolation interpolation) override { FInterpolation = interpolation; }
    TCanvasInterpolation GetInterpolation() const override { return FInterpolation; }
    void SetBlendMode(TCanvasBlendMode mode) override;
    TCanvasBlendMode GetBlendMode() const override { return FBlendMode; }

    void FillPath(const TCanvasPath& path, const TCanvasBrush& brush) override;
    void StrokePath(const TCanvasPath& path, const TCanvasPen& pen) override;
    void DrawLine(TPointF from, TPointF to, const TCanvasPen& pen) override;

    void SetClip(const TCanvasRegion& region) override;
    void ResetClip() override;
    TCanvasRegion GetClip() const override { return FClip; }
    TRectF GetClipBounds() override;

    void DrawImage(const TCanvasBitmap& image, const std::array<TPointF, 3>& destination,
                   double alpha = 1) override;
    void FillMask(const TCanvasBitmap& mask, const std::array<TPointF, 3>& destination,
                  const TCanvasBrush& brush) override;
    void DrawImage(const TCanvasBitmap& image, int x, int y) override;

    void SetWorldTransform(const TPDFTransformationMatrix& matrix) override;
    TPDFTransformationMatrix GetWorldTransform() const override { return FWorldTransform; }
    void ResetWorldTransform() override;
    void TranslateWorldTransform(double dx, double dy) override;
    void MultiplyWorldTransform(const TPDFTransformationMatrix& matrix) override;

    std::shared_ptr<TCanvasBitmap> CopyPixels(const TCanvasRect& rect) override;

    void DrawGlyphRun(const TCanvasGlyphRun& run) override;
    TCanvasPath GetGlyphRunPath(const TCanvasGlyphRun& run) override;

    void Clear(TCanvasColor color) override;
    void Flush() override;

private:
    void CreateContext();
    void ApplyState();
    void ApplyClip();
    void AppendPath(const TCanvasPath& path);
    // Makes the brush the source; false when it paints nothing.
    bool SetSource(const TCanvasBrush& brush);
    void ReleaseSource();
    void CheckStatus();

    std::shared_ptr<TCanvasBitmap> FTarget;
    int FWidth = 0;
    int FHeight = 0;
    _cairo_surface* FSurface = nullptr;
    _cairo* FContext = nullptr;
    // Kept here as well as in the context, so that a context put out of action by an error
    // can be replaced by one in the same state.
    TPDFTransformationMatrix FWorldTransform;
    TCanvasRegion FClip;
    std::optional<TCanvasRect> FPaintRect;
    bool FSmoothing = true;
    bool FSmoothingAllowed = true;
    bool FKeepsText = false;
    TCanvasInterpolation FInterpolation = TCanvasInterpolation::Default;
    TCanvasBlendMode FBlendMode = TCanvasBlendMode::Normal;
};

} // namespace quillan
