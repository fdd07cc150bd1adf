/*
 * Wraps a cairo canvas so that a test can see both the pixels and the sequence of requests behind
 * them. Code that asks an ICanvasFactory for canvases gets recording ones from the factory here,
 * each with its own log, while one list of glyph runs is shared between them. A call is passed on
 * to the inner canvas, and the painting calls, SetClip and GetGlyphRunPath first leave their name
 * in the log. The canvases write into storage owned by the factory, so the factory has to outlive
 * them.
 */
#pragma once

#include "platform/PDFCairoCanvas.h"
#include "platform/PDFCanvas.h"

#include <memory>
#include <string>
#include <vector>

namespace quillan::test {

// A canvas that draws through a cairo canvas and writes down the name of every drawing call,
// for tests where the pixels are too coarse a witness of what the renderer asked for.
class TRecordingCanvas final : public TCanvas {
public:
    // The log is held by reference and has to outlive the canvas. With a null glyphRuns the names
    // are still logged, but the runs themselves are not collected.
    TRecordingCanvas(std::shared_ptr<TCanvasBitmap> target, std::vector<std::string>& log,
                     std::vector<TCanvasGlyphRun>* glyphRuns = nullptr)
        : FCanvas(TCairoCanvasFactory::Instance().CreateCanvas(std::move(target))), FLog(log), FGlyphRuns(glyphRuns)
    {
    }

    int GetWidth() const override { return FCanvas->GetWidth(); }
    int GetHeight() const override { return FCanvas->GetHeight(); }
    void BeginPaint(const TCanvasRect& rect) override { FCanvas->BeginPaint(rect); }
    void EndPaint() override { FCanvas->EndPaint(); }
    void SetSmoothing(bool smoothing) override { FCanvas->SetSmoothing(smoothing); }
    bool GetSmoothing() const override { return FCanvas->GetSmoothing(); }
    void SetInterpolation(TCanvasInterpolation value) override { FCanvas->SetInterpolation(value); }
    TCanvasInterpolation GetInterpolation() const override { return FCanvas->GetInterpolation(); }
    void SetBlendMode(TCanvasBlendMode mode) override { FCanvas->SetBlendMode(mode); }
    TCanvasBlendMode GetBlendMode() const override { return FCanvas->GetBlendMode(); }
    void FillPath(const TCanvasPath& path, const TCanvasBrush& brush) override
    {
        // The name is written before the call is passed on, so it is in the log even if the inner
        // canvas throws. Whatever the inner canvas calls on itself to do the work does not come
        // back through this class, so one request leaves one entry.
        FLog.push_back("FillPath");
        FCanvas->FillPath(path, brush);
    }
    void StrokePath(const TCanvasPath& path, const TCanvasPen& pen) override
    {
        FLog.push_back("StrokePath");
        FCanvas->StrokePath(path, pen);
    }
    void DrawLine(TPointF from, TPointF to, const TCanvasPen& pen) override
    {
        FLog.push_back("DrawLine");
        FCanvas->DrawLine(from, to, pen);
    }
    void SetClip(const TCanvasRegion& region) override
    {
        FLog.push_back("SetClip");
        FCanvas->SetClip(region);
    }
    // Unlike SetClip this leaves no entry, so a log shows where clips were set but not where they
    // were dropped.
    void ResetClip() override { FCanvas->ResetClip(); }
    TCanvasRegion GetClip() const override { return FCanvas->GetClip(); }
    TRectF GetClipBounds() override { return FCanvas->GetClipBounds(); }
    void DrawImage(const TCanvasBitmap& image, const std::array<TPointF, 3>& destination, double alpha) override
    {
        FLog.push_back("DrawImage");
        FCanvas->DrawImage(image, destination, alpha);
    }
    void FillMask(const TCanvasBitmap& mask, const std::array<TPointF, 3>& destination,
                  const TCanvasBrush& brush) override
    {
        FLog.push_back("FillMask");
        FCanvas->FillMask(mask, destination, brush);
    }
    // Logs the same name as the overload with three destination points; a test cannot tell the two
    // apart by the log.
    void DrawImage(const TCanvasBitmap& image, int x, int y) override
    {
        FLog.push_back("DrawImage");
        FCanvas->DrawImage(image, x, y);
    }
    void SetWorldTransform(const TPDFTransformationMatrix& matrix) override { FCanvas->SetWorldTransform(matrix); }
    TPDFTransformationMatrix GetWorldTransform() const override { return FCanvas->GetWorldTransform(); }
    void ResetWorldTransform() override { FCanvas->ResetWorldTransform(); }
    void TranslateWorldTransform(double dx, double dy) override { FCanvas->TranslateWorldTransform(dx, dy); }
    void MultiplyWorldTransform(const TPDFTransformationMatrix& matrix) override { FCanvas->MultiplyWorldTransform(matrix); }
    std::shared_ptr<TCanvasBitmap> CopyPixels(const TCanvasRect& rect) override { return FCanvas->CopyPixels(rect); }
    void DrawGlyphRun(const TCanvasGlyphRun& run) override
    {
        FLog.push_back("DrawGlyphRun");
        // The run is stored by value, because the reference is only good for the length of this
        // call.
        if (FGlyphRuns)
            FGlyphRuns->push_back(run);
        FCanvas->DrawGlyphRun(run);
    }
    // Logged although it paints nothing, so that a test can tell text turned into outlines from
    // text drawn as glyphs. The run is not added to the collected ones.
    TCanvasPath GetGlyphRunPath(const TCanvasGlyphRun& run) override
    {
        FLog.push_back("GetGlyphRunPath");
        return FCanvas->GetGlyphRunPath(run);
    }
    void Clear(TCanvasColor color) override
    {
        FLog.push_back("Clear");
        FCanvas->Clear(color);
    }
    void Flush() override { FCanvas->Flush(); }

private:
    std::unique_ptr<TCanvas> FCanvas;
    std::vector<std::string>& FLog;
    std::vector<TCanvasGlyphRun>* FGlyphRuns;
};

// Makes recording canvases and keeps one log per canvas, in the order they were made.
class TRecordingCanvasFactory final : public ICanvasFactory {
public:
    // The log has to exist before the canvas, which binds a reference to it. The canvas also gets
    // the address of FGlyphRuns, so the factory must stay where it is while its canvases live.
    std::unique_ptr<TCanvas> CreateCanvas(std::shared_ptr<TCanvasBitmap> target) override
    {
        FLogs.push_back(std::make_unique<std::vector<std::string>>());
        return std::make_unique<TRecordingCanvas>(std::move(target), *FLogs.back(), &FGlyphRuns);
    }
    // Canvases count from 0 in the order of creation; an index of CanvasCount() or more throws
    // std::out_of_range. The log can still be read after its canvas is gone.
    const std::vector<std::string>& Log(size_t canvas) const { return *FLogs.at(canvas); }
    // Every glyph run drawn on any of the canvases, in drawing order.
    const std::vector<TCanvasGlyphRun>& GlyphRuns() const { return FGlyphRuns; }
    size_t CanvasCount() const { return FLogs.size(); }

private:
    // Each log sits in its own allocation: when this vector grows, only the pointers move, and the
    // references held by earlier canvases stay valid.
    std::vector<std::unique_ptr<std::vector<std::string>>> FLogs;
    std::vector<TCanvasGlyphRun> FGlyphRuns;
};

} // namespace quillan::test
