#pragma once

#include "pdf/common/PDFGeometry.h"
#include "pdf/common/PDFTransformationMatrix.h"
#include "platform/PDFCanvasBitmap.h"
#include "platform/PDFCanvasException.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillan {

// Whole device pixels.
struct TCanvasRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    friend bool operator==(const TCanvasRect&, const TCanvasRect&) = default;
};

enum class TCanvasFillRule { Winding, Alternate };
enum class TCanvasLineCap { Flat, Square, Round };
enum class TCanvasLineJoin { Miter, Round, Bevel };
// How images and texture brushes are resampled. HighQuality filters when scaling down.
enum class TCanvasInterpolation { Default, NearestNeighbor, Bilinear, HighQuality };

// How what is drawn combines with what lies below: the separable and non-separable blend
// modes of PDF transparency, and two plain compositing operations.
enum class TCanvasBlendMode {
    Normal, Multiply, Screen, Overlay, Darken, Lighten, ColorDodge, ColorBurn, HardLight, SoftLight,
    Difference, Exclusion, Hue, Saturation, Color, Luminosity,
    // Not blends but the two operations knockout groups are made of: what is drawn replaces
    // the pixels under its coverage, or clears them.
    Replace, Erase
};

// A canvas path: figures of lines and cubic Béziers, open or closed, in the coordinates of the
// canvas's world space, filled with its fill rule. A figure holding a coordinate that is not
// finite is left out when the path is drawn.
class TCanvasPath {
public:
    enum class TOperation : std::uint8_t { Start, Line, Bezier, Close };
    struct TElement {
        TOperation Operation;
        // Start and Line use the first point; Bezier uses two control points and the end.
        std::array<TPointF, 3> Points;
    };

    explicit TCanvasPath(TCanvasFillRule fillRule = TCanvasFillRule::Winding) : FFillRule(fillRule) {}

    TCanvasFillRule GetFillRule() const { return FFillRule; }
    void SetFillRule(TCanvasFillRule fillRule) { FFillRule = fillRule; }

    // Begins a new figure at the point.
    void StartFigure(TPointF point) { FElements.push_back({TOperation::Start, {point, {}, {}}}); }
    // Without a figure begun, a line starts one at its end point.
    void LineTo(TPointF point) { FElements.push_back({TOperation::Line, {point, {}, {}}}); }
    void BezierTo(TPointF control1, TPointF control2, TPointF point)
    {
        FElements.push_back({TOperation::Bezier, {control1, control2, point}});
    }
    // Joins the current figure's last point to its first; drawing continues from the first.
    void CloseFigure() { FElements.push_back({TOperation::Close, {}}); }
    // A closed figure of its own: (Left, Top), (Right, Top), (Right, Bottom), (Left, Bottom).
    void AddRectangle(const TRectF& rect);
    // The other path's figures, after this path's.
    void Append(const TCanvasPath& other) { FElements.insert(FElements.end(), other.FElements.begin(), other.FElements.end()); }

    bool IsEmpty() const { return FElements.empty(); }
    const std::vector<TElement>& GetElements() const { return FElements; }

private:
    TCanvasFillRule FFillRule;
    std::vector<TElement> FElements;
};

// An area of device pixels for clipping: everything, or the intersection of filled paths.
// Its coordinates are device pixels whatever the world transform when it is set as the clip.
class TCanvasRegion {
public:
    // The infinite region: clips nothing.
    TCanvasRegion() = default;
    static TCanvasRegion FromRect(const TRectF& rect);
    static TCanvasRegion FromPath(const TCanvasPath& path);

    // Content nests clips deeply; beyond this many paths a region ignores further ones, so
    // that setting it as the clip stays cheap even for hostile content.
    static constexpr size_t MaxPaths = 256;

    bool IsInfinite() const { return FInfinite; }
    // Rectangles are intersected as rectangles, so nested rectangular clips stay one path.
    void Intersect(const TCanvasRegion& other);
    // The paths whose intersection the region is (none when infinite); the rectangle, when
    // there is one, is the first.
    const std::vector<TCanvasPath>& GetPaths() const { return FPaths; }

private:
    void AddPath(const TCanvasPath& path);

    bool FInfinite = true;
    // The intersection of the rectangles among the paths, kept as FPaths[0].
    std::optional<TRectF> FRect;
    std::vector<TCanvasPath> FPaths;
};

// A solid colour, or a bitmap repeated in both directions; Transform maps bitmap pixels into
// the canvas's world space.
class TCanvasBrush {
public:
    // Opaque black.
    TCanvasBrush() = default;
    static TCanvasBrush Solid(TCanvasColor color);
    // A texture brush; a missing bitmap raises ECanvasException. A transform that cannot be
    // inverted makes a brush that paints nothing.
    static TCanvasBrush Texture(std::shared_ptr<const TCanvasBitmap> bitmap, const TPDFTransformationMatrix& transform);

    bool IsTexture() const { return FTexture != nullptr; }
    TCanvasColor GetColor() const { return FColor; }
    const std::shared_ptr<const TCanvasBitmap>& GetTexture() const { return FTexture; }
    const TPDFTransformationMatrix& GetTransform() const { return FTransform; }

private:
    TCanvasColor FColor{255, 0, 0, 0};
    std::shared_ptr<const TCanvasBitmap> FTexture;
    TPDFTransformationMatrix FTransform;
};

// How a path is stroked. Width is in world units; the dash pattern (alternating on and off
// lengths, repeated) and its offset are in multiples of Width. A width that is not a positive
// finite number strokes nothing; a pattern with a negative or non-finite entry, or with no
// length at all, strokes solid.
struct TCanvasPen {
    TCanvasBrush Brush;
    double Width = 1;
    TCanvasLineCap Cap = TCanvasLineCap::Flat;
    TCanvasLineJoin Join = TCanvasLineJoin::Miter;
    double MiterLimit = 10;
    std::vector<double> DashPattern;
    double DashOffset = 0;
};

// A logical font as the renderer asks for it: a face by name, sized in device pixels.
struct TCanvasFontSpec {
    // A privately registered face name first, else an installed family (fontconfig).
    std::string FaceName;
    // The em height in pixels (> 0).
    int Height = 0;
    // The average character width in pixels: the glyphs are stretched until the face's
    // average character is that wide. 0 keeps the face's own proportions.
    int Width = 0;
    // The baseline's angle in tenths of a degree, counterclockwise as seen on the page.
    int Escapement = 0;
    // 100 (thin) to 900 (black); 400 is regular, 700 bold.
    int Weight = 400;
    bool Italic = false;
    // Anti-aliased glyph edges.
    bool Antialias = true;

    friend bool operator==(const TCanvasFontSpec&, const TCanvasFontSpec&) = default;
};

// A realised font: a face at one size and orientation, made by the font engine.
class TCanvasFont {
public:
    virtual ~TCanvasFont() = default;
    // The face chosen for the spec: a registered face, or the best installed match, made
    // bolder or slanted when the spec asks for a style the face lacks. Never fails while any
    // font is installed; raises ECanvasException when none is, or when the height is below 1.
    static std::shared_ptr<TCanvasFont> Create(const TCanvasFontSpec& spec);

    virtual const TCanvasFontSpec& GetSpec() const = 0;
    // The average character width in pixels at this size (the face's OS/2 value, else an
    // estimate from its glyphs).
    virtual int GetAverageCharWidth() const = 0;
    // The advance of the face's glyph for a Unicode character, in pixels along the baseline at
    // this size and width; negative when the face has no glyph for it.
    virtual double GetCharacterAdvance(char32_t character) const = 0;
};

// What glyph runs carry: glyph indexes of the face, or character codes that the face's own
// character map turns into glyphs (Unicode; codes a symbol font keeps at 0xF000 + code are
// found as well).
enum class TCanvasGlyphKind { GlyphIndex, CharacterCode };

struct TCanvasGlyphRun {
    std::shared_ptr<const TCanvasFont> Font;
    TCanvasGlyphKind Kind = TCanvasGlyphKind::GlyphIndex;
    std::vector<std::uint32_t> Glyphs;
    // The distance in pixels from each glyph's origin to the next, along the baseline; the
    // last glyph's may be left out. Fractions are kept: glyphs sit where the text puts them.
    std::vector<double> Advances;
    // The first glyph's baseline origin in device pixels.
    double X = 0;
    double Y = 0;
    // Per glyph, how far its origin is moved from where the advances put it, in pixels before
    // the transform; none moves no glyph. Vertical writing sets glyphs down a column this way.
    std::vector<TPointF> Shifts;
    // The face's vertical glyph forms (its vert substitutions) stand for the glyphs that have
    // them: vertical writing with glyphs the face finds by character.
    bool VerticalForms = false;
    TCanvasColor Color{255, 0, 0, 0};
    // Maps the device points of the whole run, glyph origins and outlines alike, when set,
    // translation included; it expresses scale and skew about the origin.
    std::optional<TPDFTransformationMatrix> Transform;
    // Each glyph's stretch along the baseline about its own origin (before Transform), which
    // leaves the glyph origins where they are; empty, or 1 for a glyph, stretches nothing.
    // A stand-in face draws each glyph as wide as the document's font has it.
    std::vector<double> Scales;
    // Each glyph's text in UTF-8, for a canvas that keeps text (KeepsText); left empty for
    // others. A glyph without text has an empty entry.
    std::vector<std::string> Texts;
};

// A 2-D drawing surface on a bitmap. Paths, brushes and images go through the world transform;
// clip regions are in device pixels. Failures raise ECanvasException and leave the canvas usable.
class TCanvas {
public:
    virtual ~TCanvas() = default;

    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;

    // Restricts all drawing to the rectangle (on top of any clip) until EndPaint; the clip is
    // reset. EndPaint finishes pending drawing and lifts the restriction and the clip.
    virtual void BeginPaint(const TCanvasRect& rect) = 0;
    virtual void EndPaint() = 0;

    // Anti-aliasing of path edges and clip edges; on for a new canvas.
    virtual void SetSmoothing(bool smoothing) = 0;
    virtual bool GetSmoothing() const = 0;
    virtual void SetInterpolation(TCanvasInterpolation interpolation) = 0;
    virtual TCanvasInterpolation GetInterpolation() const = 0;
    // Applies to every later fill, stroke, image, mask and glyph run; Normal for a new canvas.
    virtual void SetBlendMode(TCanvasBlendMode mode) = 0;
    virtual TCanvasBlendMode GetBlendMode() const = 0;

    virtual void FillPath(const TCanvasPath& path, const TCanvasBrush& brush) = 0;
    virtual void StrokePath(const TCanvasPath& path, const TCanvasPen& pen) = 0;
    virtual void DrawLine(TPointF from, TPointF to, const TCanvasPen& pen) = 0;

    // Replaces the clip; the region is kept as given (regions are values, so it is a copy).
    virtual void SetClip(const TCanvasRegion& region) = 0;
    virtual void ResetClip() = 0;
    virtual TCanvasRegion GetClip() const = 0;
    // The device-pixel bounds of what may be drawn: the clip within the paint rectangle and
    // the bitmap. Empty (zero width or height) when nothing may be drawn.
    virtual TRectF GetClipBounds() = 0;

    // Draws the whole image into the parallelogram whose corners are destination[0] (the
    // image's upper-left), destination[1] (upper-right) and destination[2] (lower-left), under
    // the world transform, with its alpha scaled by alpha (clamped to 0…1). A flat
    // parallelogram or a coordinate that is not finite draws nothing.
    virtual void DrawImage(const TCanvasBitmap& image, const std::array<TPointF, 3>& destination,
                           double alpha = 1) = 0;
    // Paints the brush where the mask's alpha channel covers, the mask placed like an image
    // of DrawImage (its colour channels are ignored).
    virtual void FillMask(const TCanvasBitmap& mask, const std::array<TPointF, 3>& destination,
                          const TCanvasBrush& brush) = 0;
    // Draws the image unscaled with its upper-left corner at (x, y) in world space.
    virtual void DrawImage(const TCanvasBitmap& image, int x, int y) = 0;

    // Matrices that are not invertible raise ECanvasException and change nothing.
    virtual void SetWorldTransform(const TPDFTransformationMatrix& matrix) = 0;
    virtual TPDFTransformationMatrix GetWorldTransform() const = 0;
    virtual void ResetWorldTransform() = 0;
    // The translation, or the matrix, is applied before the current world transform.
    virtual void TranslateWorldTransform(double dx, double dy) = 0;
    virtual void MultiplyWorldTransform(const TPDFTransformationMatrix& matrix) = 0;

    // A new bitmap with the device pixels under the rectangle (transparent outside the canvas).
    virtual std::shared_ptr<TCanvasBitmap> CopyPixels(const TCanvasRect& rect) = 0;

    // Draws the glyphs in device pixels, ignoring the world transform, within the clip. Glyphs
    // the face lacks are skipped; their advances still apply. A transform that cannot be
    // inverted draws nothing. A font not made by TCanvasFont::Create, too few advances, or
    // glyphs larger than the font engine can scale raise ECanvasException.
    virtual void DrawGlyphRun(const TCanvasGlyphRun& run) = 0;
    // Whether what is drawn stays text (a page of a PDF document), so that glyph runs are
    // worth giving their texts: a reader of the result can then select and search it.
    virtual bool KeepsText() const { return false; }
    // The outlines of the glyphs a run would draw, in device pixels (for stroked text and
    // text that clips). Raises as DrawGlyphRun does.
    virtual TCanvasPath GetGlyphRunPath(const TCanvasGlyphRun& run) = 0;

    // Sets every pixel within the clip to the colour, replacing what was there.
    virtual void Clear(TCanvasColor color) = 0;
    // Finishes pending drawing so that the bitmap's pixels may be read or written directly.
    virtual void Flush() = 0;
};

// Makes canvases. Whoever draws is handed one with the canvas to draw on, and makes every
// offscreen canvas it needs (groups, masks, text layers) through it, so that drawing can go
// to any canvas implementation, a recording one in tests included.
class ICanvasFactory {
public:
    virtual ~ICanvasFactory() = default;
    // A canvas drawing on the bitmap, which it keeps alive.
    virtual std::unique_ptr<TCanvas> CreateCanvas(std::shared_ptr<TCanvasBitmap> target) = 0;
};

// The grey level of a colour: its luma (ITU-R BT.601 weights), rounded.
constexpr std::uint8_t CanvasGrayLevel(unsigned r, unsigned g, unsigned b)
{
    return static_cast<std::uint8_t>((r * 299 + g * 587 + b * 114 + 500) / 1000);
}

// Whether every pixel of the bitmap is opaque.
bool IsCanvasBitmapOpaque(const TCanvasBitmap& bitmap);

// The bitmap as a PNG file image: RGB, or RGBA with straight alpha when a pixel is not opaque;
// with gray, the grey levels (and alpha) instead.
std::string EncodeCanvasBitmapPNG(const TCanvasBitmap& bitmap, bool gray = false);
// Writes the PNG to the file; a file that cannot be written raises ECanvasException.
void SaveCanvasBitmapPNG(const TCanvasBitmap& bitmap, const std::string& fileName);

} // namespace quillan
