#pragma once

#include "pdf/content/interpreter/PDFCustomCommandInterpreter.h"
#include "PDFGraphicsPath.h"
#include "PDFImagePainter.h"
#include "PDFSoftMask.h"
#include "PDFTilingBrushCache.h"
#include "pdf/fonts/PDFFontFamilyInfos.h"
#include "platform/PDFCanvas.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace quillan {

class TPDFCustomFont;
class TPDFGraphicsDevice;
class TPDFType3Font;
class TPDFShadingPattern;
class TPDFTilingPattern;

// What the renderer draws on: the canvas, the rectangle of it the page may cover, and the
// device position of the page's top-left corner.
struct TPDFRenderParameters : TPDFExportParameters {
    TPDFRenderParameters() = default;
    explicit TPDFRenderParameters(TPDFDocumentState* state) : TPDFExportParameters(state) {}

    // None: there is nothing to draw on and nothing is drawn.
    TCanvas* Canvas = nullptr;
    // Makes the offscreen canvases of groups, masks and text layers; with none, what needs
    // one is not drawn.
    ICanvasFactory* CanvasFactory = nullptr;
    TCanvasRect Rect;
    TPointF Position;
};

// Draws page content on a canvas: paths, clips, colours, images, glyphs and transparency
// groups become canvas operations in device pixels.
class TPDFRenderingInterpreter : public TPDFCustomCommandInterpreter {
public:
    // Type 3 glyphs drawing Type 3 text deeper than this are skipped: a glyph procedure
    // that shows its own font would never end.
    static constexpr int MaxType3Depth = 4;
    // A Type 3 glyph that only shapes (d1, paths, no colour of its own) is drawn once a size
    // as a mask and painted through at each showing: a mask of at most MaxType3MaskPixels,
    // and all of one page's masks together at most MaxType3MaskCachePixels (larger glyphs,
    // and glyphs past that, are drawn each time).
    static constexpr std::int64_t MaxType3MaskPixels = 512 * 512;
    static constexpr std::int64_t MaxType3MaskCachePixels = std::int64_t(1) << 24;
    // Figures and segments one path may hold before it is painted: far beyond the densest
    // real drawing, and it bounds the memory and drawing time of a hostile path.
    static constexpr size_t MaxPathElements = 1000000;
    // Tiling patterns whose cells use patterns nested deeper than this paint nothing: each
    // level draws its cells again, and real documents nest one or two.
    static constexpr int MaxPatternDepth = 4;
    // Pixels of soft-mask pictures one page may draw. Every masked paint draws its mask's
    // group anew, and masks used inside mask groups multiply that, so a small file can ask
    // for millions of pictures; this is some thirty masks the size of a letter page at 300 dpi.
    // Each picture counts at least MinSoftMaskPixels, since drawing one costs something
    // whatever its size. Masked paint past the budget is left out with a warning.
    static constexpr std::int64_t MaxSoftMaskPixels = std::int64_t(1) << 28;
    static constexpr std::int64_t MinSoftMaskPixels = 64 * 64;

    TPDFRenderingInterpreter();
    ~TPDFRenderingInterpreter() override;

    // The parameters must be TPDFRenderParameters to draw anything.
    void Export(TPDFPage* page, const TPDFExportParameters& parameters) override;
    // Draws a command list as page content with the render parameters.
    void Render(const TPDFCommandList& commands, const TPDFRenderParameters& parameters);

    // Path construction.
    void AppendPathBezierSegment(TPointF p2, TPointF p3) override;
    void AppendPathBezierSegment(TPointF p1, TPointF p2, TPointF p3) override;
    void AppendPathLineSegment(TPointF point) override;
    void AppendRectangle(float x, float y, float width, float height) override;
    void BeginPath(TPointF point) override;
    void ClosePath() override;
    void FillPaths(bool nonzero) override;
    void StrokePaths() override;
    void TransformPaths() override;
    void RecreatePaths() override;

    // State changes that rebuild brushes or move the clip.
    void SetColorForNonStrokingOperations(TPDFColor* color) override;
    void SetColorForStrokingOperations(TPDFColor* color) override;
    void SetColorSpaceForNonStrokingOperations(TPDFCustomColorSpace* space) override;
    void SetColorSpaceForStrokingOperations(TPDFCustomColorSpace* space) override;
    void ApplyGraphicsStateParameters(TPDFObject* parameters) override;
    void SaveState() override;
    void RestoreState() override;

    void BeginText() override;
    void EndText() override;

    void DrawTransparencyGroup(TPDFGroupForm* form, TPDFResources* resources) override;
    void DrawImage(TPDFDocumentImage* image) override;
    // sh: the shading painted over the current clip.
    void DrawShading(TPDFObject* shading) override;

    TCanvas* GetGraphics() const { return FGraphics; }
    // The soft-mask budget of the pages this interpreter draws from now on.
    void SetSoftMaskPixelBudget(std::int64_t pixels) { FSoftMaskPixelBudget = pixels; }
    // The page's annotations are drawn over its content.
    bool GetDrawsAnnotations() const override { return true; }

protected:
    // An image's samples as a picture to draw.
    struct TPDFDecodedImage {
        std::shared_ptr<const TCanvasBitmap> Bitmap;
        int BitsPerComponent = 8;
        // The picture carries its own transparency (a mask or a stencil's clear bits).
        bool HasAlpha = false;
        // An image mask: the fill colour is painted through its alpha channel.
        bool IsStencil = false;
    };
    // The decoded picture of an image for drawing under the placement matrix, taken from
    // the document's image cache; none when it cannot be decoded.
    virtual std::optional<TPDFDecodedImage> GetDecodedImage(TPDFDocumentImage* image,
                                                            const TPDFTransformationMatrix& placement);

    void Initialize() override;
    void Finalize() override;
    TPointF GetBoundsOffset() override { return FPosition; }
    void ClipPaths(bool nonzero) override;
    void DrawString(TPointF location, const TPDFStringData& stringData, const std::vector<double>& positions) override;

    // Takes the target canvas and begins painting on the rectangle.
    virtual void CreateGraphics();
    virtual void DestroyGraphics();
    // Pixel units, anti-aliasing, interpolation.
    virtual void InitializeGraphics();

    // Draws through the rendering gate: straight onto the canvas, or, under the multiply
    // blend with a luminosity soft mask, through an offscreen image covering bounds.
    void PerformRendering(const TRectF& bounds, const std::function<void()>& draw);
    // Sets the canvas clip: the initial clip, the page and the clipping path.
    void UpdateClip();
    void UpdateBrushes();
    // The matrix that places an image's unit square on the device: the CTM's linear part
    // scaled, with the first sample row at the top.
    TPDFTransformationMatrix GetImageMatrix() const;
    bool GetIsAxisAligned() const;

    // What an offscreen drawing of a form needs: the recursion guards and the cancel test
    // of the interpreter that started it.
    void InheritFrom(TPDFRenderingInterpreter& outer);

    TCanvas* FGraphics = nullptr;
    TCanvasRect FTargetRect;
    TPointF FPosition;
    // Counts a figure or segment of the current path; false (with one warning) past the cap.
    bool AcceptPathElement();
    void ClearPaths();
    // An offscreen canvas on the bitmap from the parameters' factory; without a factory it
    // raises ECanvasException, which the command drawing it absorbs.
    std::unique_ptr<TCanvas> CreateOffscreenCanvas(std::shared_ptr<TCanvasBitmap> bitmap) const;

    TCanvas* FTargetCanvas = nullptr;
    ICanvasFactory* FCanvasFactory = nullptr;
    // Glyph edges: off for offscreen images, which are drawn again and would blur twice.
    bool FFontQuality = true;

private:
    using TBrush = std::shared_ptr<const TCanvasBrush>;
    // Clip regions are shared between the saved states and the current one, so that saving
    // a state copies no paths and restoring one re-applies the clip only when it changed.
    struct TSavedRenderState {
        TBrush NonStrokingBrush;
        TBrush StrokingBrush;
        std::shared_ptr<const TCanvasRegion> ClipRegion;
    };
    struct TRealisedFont {
        TPDFCustomFont* Font = nullptr;
        std::shared_ptr<const TCanvasFont> CanvasFont;
        bool UseEmbeddedEncoding = false;
        bool Drawable = false;
        // The font as asked for, before any width correction: text drawn again in the same
        // font, size and direction reuses the realised font as it is.
        TCanvasFontSpec Request;
    };

    TBrush CreateBrush(const TPDFCustomColorSpace* space, const TPDFColor* color, double alpha);
    TBrush GetSolidBrush(TCanvasColor color);

    // Patterns: brushes made for the device area they must cover (a pixel rectangle of the
    // bounds within the clip), since their pixels depend on it. None when the colour has no
    // pattern or the pattern paints nothing there.
    TBrush CreatePatternBrush(bool stroking, const TRectF& bounds);
    TBrush CreateShadingPatternBrush(TPDFShadingPattern& pattern, const TCanvasRect& rect, double alpha);
    TBrush CreateTilingPatternBrush(TPDFTilingPattern& pattern, const TPDFColor& color, const TCanvasRect& rect,
                                    double alpha);
    TCanvasRect GetPatternRect(const TRectF& bounds);
    // The brush that paints the current fill (or stroke): the solid one, else the pattern's.
    TBrush GetPaintBrush(bool stroking, const TRectF& bounds);
    // Glyphs painted with a pattern: their shapes as a mask through which the brush paints.
    void DrawGlyphRunWithBrush(const TCanvasGlyphRun& run, const TRectF& bounds, const TCanvasBrush& brush);

    // Paths.
    TPDFGraphicsPath* GetLastPath();
    void ClipByPaths(bool nonzero);
    void ForgetClippedPath();
    TPDFGraphicsPathBuilder CreateBuilder() const;
    void StrokeSubpath(const TPDFGraphicsPath& subpath, const TPDFGraphicsPathBuilder& builder, bool smoothing,
                       const TCanvasBrush& brush);
    bool IsSmoothnessZero() const;

    // Text.
    void DrawGlyphs(TPointF location, const TPDFStringData& stringData, const std::vector<double>& positions);
    // Vertical writing: sets the run's glyphs at the device origins given (one per glyph),
    // through the shifts, and gives the farthest of them from the first; false when one lies
    // beyond any device.
    bool PlaceDownTheColumn(TCanvasGlyphRun& run, const std::vector<TPointF>& origins, double& extent);
    // The run, placed in the page's device pixels, as it is drawn on the canvas in use.
    TCanvasGlyphRun PlaceInGate(const TCanvasGlyphRun& run) const;
    void DrawType3Glyphs(TPDFType3Font* font, TPointF location, const TPDFStringData& stringData,
                         const std::vector<double>& positions);
    // Paints the glyph procedure under the glyph-to-user matrix from its mask; false when the
    // glyph cannot be drawn as a mask and must be drawn by its procedure.
    bool DrawType3GlyphMask(const TPDFCommandListPtr& procedure, const TPDFTransformationMatrix& glyphToUser);
    const TRealisedFont& UpdateCurrentFont(TPDFCustomFont* font, double pixelHeight);
    // The values handed to the platform; unicode tells whether they are Unicode characters of
    // an installed stand-in face.
    std::vector<std::uint32_t> GetGlyphCodes(const TRealisedFont& realised, const TPDFStringData& stringData,
                                             bool& unicode);
    // Each glyph's stretch that makes the stand-in face's glyph as wide as the font's width
    // for its code; empty when nothing needs stretching.
    std::vector<double> GetSubstituteGlyphScales(const TRealisedFont& realised, const TPDFStringData& stringData,
                                                 const std::vector<std::uint32_t>& characters) const;
    std::shared_ptr<const TCanvasFont> GetCanvasFont(const TCanvasFontSpec& request);
    // A solid pen of the state's caps, joins and miter limit.
    TCanvasPen CreatePen(const TCanvasBrush& brush, double width) const;
    // Stroked text: the glyphs' outlines drawn with the stroking pen.
    void StrokeGlyphRun(const TCanvasGlyphRun& run, const TRectF& bounds);
    // Text in a clipping mode adds its outlines to the clip applied at the end of the text object.
    void AddToTextClip(const TCanvasGlyphRun& run);
    void ApplyTextClip();
    void BeginSemitransparentText();
    void EndSemitransparentText();
    uint8_t GetFillAlphaByte() const;

    // Transparency.
    // Draws the form's content into an image of the background colour (transparent unless
    // given) that the matrix maps the box onto.
    // A knockout group's objects replace what they cover; with a backdrop (the page under a
    // group that is not isolated) objects in a blend mode are blended with it.
    std::shared_ptr<TCanvasBitmap> DrawFormOffscreen(TPDFFormXObject* form, TPDFResources* resources, const TSizeF& size,
                                                     const TPDFTransformationMatrix& ctm, const TRectF* clip,
                                                     TCanvasColor background = {}, bool knockout = false,
                                                     std::shared_ptr<const TCanvasBitmap> knockoutBackdrop = nullptr);
    // The canvas's pixels under the unit square that the placement maps, as an image of the
    // size given whose pixels the square covers; none when the placement is degenerate.
    std::shared_ptr<TCanvasBitmap> CopyBackdrop(const TPDFTransformationMatrix& placement, int width, int height);
    // In a knockout group over a backdrop: the paint blended with the group's backdrop in the
    // state's blend mode replaces what the paint covers.
    void DrawKnockoutBlended(const TCanvasRect& rect, TCanvasBlendMode mode, const std::function<void()>& draw);
    // Runs draw onto the bitmap, which stands for the rectangle of the canvas, in the blend mode.
    void DrawApart(const std::shared_ptr<TCanvasBitmap>& bitmap, const TCanvasRect& rect, TCanvasBlendMode blend,
                   const std::function<void()>& draw);
    // A bitmap of the size (cleared to the background) that draw paints through a device of
    // its own, which shares this interpreter's guards; none for an empty or too large size.
    std::shared_ptr<TCanvasBitmap> DrawOffscreen(
        int width, int height, TCanvasColor background,
        const std::function<void(TPDFGraphicsDevice& device, const TPDFRenderParameters& parameters)>& draw);
    // Inside a knockout group a picture replaces what lies under it rather than covering it:
    // clears the canvas wherever the picture has any coverage, drawing its shape with draw.
    void EraseUnder(const TCanvasBitmap& picture, const std::function<void(const TCanvasBitmap& shape)>& draw);
    // The form's box after its matrix, trimmed to the page under the CTM.
    TRectF TrimToPage(const TRectF& box, const TPDFTransformationMatrix& ctm) const;
    // The state's soft mask; none when it has none or it cannot be read.
    const TPDFSoftMask* GetSoftMask();
    // Scales the image by the mask, whose space the matrix maps onto the image's pixels;
    // false when the page's soft-mask budget is spent, and the masked paint must be left out.
    bool ApplySoftMask(const TPDFSoftMask& mask, TCanvasBitmap& bitmap, const TPDFTransformationMatrix& toImage,
                       const TRectF* clip);
    // Takes a mask picture of that many pixels from the budget of the page being drawn (the
    // outermost interpreter's); false, with one warning a page, once it is spent.
    bool SpendSoftMaskPixels(std::int64_t pixels);
    bool IsSoftMaskBudgetSpent() const { return FBudgetRoot->FSoftMaskPixelsLeft < 0; }

    TPDFGraphicsPaths FPaths;
    size_t FPathElementCount = 0;
    // The path has made a clip and waits for its painting operator.
    bool FPathClipped = false;
    // The paths have been mapped by the CTM for painting.
    bool FPathsTransformed = false;
    // W came before any path: the rule of the clip the next ended path makes.
    std::optional<bool> FPendingClipRule;
    // The outlines of the current text object's glyphs shown in a clipping mode.
    std::optional<TCanvasPath> FTextClip;
    // Everything is drawn into a knockout group: each object replaces what it covers.
    bool FKnockout = false;
    // The backdrop of a knockout group that is not isolated, pixel for pixel under its canvas.
    std::shared_ptr<const TCanvasBitmap> FKnockoutBackdrop;
    TPDFBasePtr FSoftMaskSource;
    std::optional<TPDFSoftMask> FSoftMask;
    TBrush FNonStrokingBrush;
    TBrush FStrokingBrush;
    std::unordered_map<uint32_t, TBrush> FSolidBrushCache;
    TCanvasRegion FInitialClipRegion;
    std::shared_ptr<const TCanvasRegion> FCurrentClipRegion;
    // What UpdateClip last gave which canvas, so that a restore can tell whether the canvas's
    // clip must change.
    std::shared_ptr<const TCanvasRegion> FAppliedClipRegion;
    TRectF FAppliedClipBounds;
    const TCanvas* FAppliedClipCanvas = nullptr;
    TCanvasRegion FClipRegion;
    std::vector<TSavedRenderState> FRegionStack;
    TImagePainter FImagePainter;
    // Face names as asked, translated into the installed family to use.
    std::map<std::string, std::string, std::less<>> FActualFontNameCache;
    std::map<std::tuple<std::string, int, int, int, int, bool, bool>, std::shared_ptr<const TCanvasFont>> FCanvasFonts;
    TRealisedFont FCurrentFont;
    // Fonts belong to the document, which outlives every drawing of its pages.
    std::unordered_map<const TPDFCustomFont*, TPDFFontRegistrationData> FRegistrations;
    // Text of a semitransparent text object goes here, then onto FPrevGraphics at ET.
    std::shared_ptr<TCanvasBitmap> FSemitransparentTextBitmap;
    std::unique_ptr<TCanvas> FSemitransparentTextCanvas;
    TCanvas* FPrevGraphics = nullptr;
    uint8_t FPrevAlpha = 255;
    // Where the rendering gate's offscreen image lies on the page; glyph runs, drawn in
    // device pixels, are moved by it.
    TCanvasRect FGateOffset;
    int FType3Depth = 0;
    // A Type 3 glyph that declared itself uncoloured (d1) is drawn in the text's colour: its
    // own colour operators are ignored.
    bool FInUncolouredGlyph = false;
    // A glyph's mask for one procedure, size and quarter-pixel phase; none when the glyph
    // cannot be drawn as a mask. The key holds the procedure so that its address stays its own.
    struct TType3MaskKey {
        TPDFCommandListPtr Procedure;
        std::array<double, 4> Linear{};
        int PhaseX = 0;
        int PhaseY = 0;
        bool operator<(const TType3MaskKey& other) const
        {
            const TPDFCommandList* procedure = Procedure.Get();
            const TPDFCommandList* otherProcedure = other.Procedure.Get();
            return std::tie(procedure, Linear, PhaseX, PhaseY) <
                   std::tie(otherProcedure, other.Linear, other.PhaseX, other.PhaseY);
        }
    };
    struct TType3Mask {
        std::shared_ptr<const TCanvasBitmap> Mask;
        // The mask's top-left pixel from the glyph origin's whole pixel.
        int Left = 0;
        int Top = 0;
    };
    std::map<TType3MaskKey, TType3Mask> FType3Masks;
    // Procedures of Type 3 fonts without resources, read with the resources of the content
    // that shows them, by font, resources and glyph name; each entry holds the font and the
    // resources so that their addresses stay their own.
    struct TInheritedType3Procedure {
        TPDFObjectPtr Font;
        TPDFResourcesPtr Resources;
        TPDFCommandListPtr Procedure;
    };
    std::map<std::tuple<const void*, const void*, std::string>, TInheritedType3Procedure> FInheritedType3Procedures;
    TPDFCommandListPtr GetType3Procedure(TPDFType3Font* font, const std::string& glyphName);
    std::int64_t FType3MaskPixels = 0;
    // The interpreter drawing the page, whose soft-mask budget offscreen drawings share.
    TPDFRenderingInterpreter* FBudgetRoot = this;
    std::int64_t FSoftMaskPixelBudget = MaxSoftMaskPixels;
    std::int64_t FSoftMaskPixelsLeft = MaxSoftMaskPixels;
    // Tiling cells being drawn around this drawing.
    int FPatternDepth = 0;
    TPDFTilingBrushCache FTilingBrushes;
};

} // namespace quillan
