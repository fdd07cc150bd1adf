/*
 * Draws paths, images, masks and glyph runs through cairo, either into the memory of a
 * TCanvasBitmap or onto a cairo surface handed in by the caller. The canvas keeps smoothing, blend
 * mode, paint rectangle, clip and world transform in its own fields as well as in the cairo
 * context, so that CheckStatus can rebuild a failed context from them before it throws. Paint
 * rectangle and clip are in device pixels, while paths, brushes and image corners go through the
 * world transform. Glyph runs are placed in device pixels by PrepareGlyphRun and then painted or
 * turned into an outline. Direct access to the bitmap's pixels needs a Flush first, as CopyPixels
 * does.
 */
#include "platform/PDFCairoCanvas.h"
#include "platform/PDFCairoGlyphMasks.h"
#include "platform/PDFCairoMatrix.h"

#include "platform/PDFFontEngine.h"

#include <cairo.h>
#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <utility>

namespace quillan {

namespace {

bool IsFinite(TPointF p)
{
    return std::isfinite(p.X) && std::isfinite(p.Y);
}

// cairo's blend operators follow the PDF blend formulas, the non-separable ones included.
cairo_operator_t ToCairo(TCanvasBlendMode mode)
{
    // Indexed by the numeric value of the blend mode, so the entries must stay in the order in
    // which TCanvasBlendMode declares its values. A value past the end of the table falls back to
    // plain OVER.
    static constexpr cairo_operator_t Operators[] = {
        CAIRO_OPERATOR_OVER,        CAIRO_OPERATOR_MULTIPLY,   CAIRO_OPERATOR_SCREEN,      CAIRO_OPERATOR_OVERLAY,
        CAIRO_OPERATOR_DARKEN,      CAIRO_OPERATOR_LIGHTEN,    CAIRO_OPERATOR_COLOR_DODGE, CAIRO_OPERATOR_COLOR_BURN,
        CAIRO_OPERATOR_HARD_LIGHT,  CAIRO_OPERATOR_SOFT_LIGHT, CAIRO_OPERATOR_DIFFERENCE,  CAIRO_OPERATOR_EXCLUSION,
        CAIRO_OPERATOR_HSL_HUE,     CAIRO_OPERATOR_HSL_SATURATION, CAIRO_OPERATOR_HSL_COLOR, CAIRO_OPERATOR_HSL_LUMINOSITY,
        CAIRO_OPERATOR_SOURCE,      CAIRO_OPERATOR_DEST_OUT,
    };
    const auto index = static_cast<size_t>(mode);
    return index < std::size(Operators) ? Operators[index] : CAIRO_OPERATOR_OVER;
}

cairo_filter_t ToCairo(TCanvasInterpolation interpolation)
{
    switch (interpolation) {
    case TCanvasInterpolation::NearestNeighbor:
        return CAIRO_FILTER_NEAREST;
    case TCanvasInterpolation::Bilinear:
        return CAIRO_FILTER_BILINEAR;
    case TCanvasInterpolation::HighQuality:
        return CAIRO_FILTER_BEST;
    // Default leaves the switch and, like a value outside the enum, gets the GOOD filter below.
    case TCanvasInterpolation::Default:
        break;
    }
    return CAIRO_FILTER_GOOD;
}

// Owns one reference to a cairo object.
struct TSurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using TSurfacePtr = std::unique_ptr<cairo_surface_t, TSurfaceDeleter>;

struct TPatternDeleter {
    void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};
using TPatternPtr = std::unique_ptr<cairo_pattern_t, TPatternDeleter>;

void CheckSurface(cairo_surface_t* surface)
{
    // cairo reports a failed creation through an object in an error state rather than a null
    // pointer, so the status has to be asked for before the surface is used.
    cairo_status_t status = cairo_surface_status(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw ECanvasException(cairo_status_to_string(status));
}

// A surface over the bitmap's own memory. Surfaces made from a const bitmap are only ever used
// as a source, which cairo reads and never writes, so dropping the const is sound.
TSurfacePtr WrapBitmap(const TCanvasBitmap& bitmap)
{
    // Row 0 is the start of one contiguous block, so its address serves for the whole surface.
    // cairo does not copy the pixels: the bitmap must outlive the surface and every pattern made
    // from it.
    auto* data = const_cast<unsigned char*>(bitmap.GetScanline(0));
    TSurfacePtr surface(cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, bitmap.GetWidth(),
                                                            bitmap.GetHeight(), bitmap.GetStride()));
    CheckSurface(surface.get());
    return surface;
}

std::uint8_t Premultiply(std::uint8_t value, std::uint8_t alpha)
{
    // Adding 127 before the division rounds to the nearest value. For value 200 and alpha 128:
    // 25600 + 127 = 25727, divided by 255 gives 100. The largest product, 255 * 255, still gives
    // 255.
    return std::uint8_t((value * alpha + 127) / 255);
}

std::uint8_t Unpremultiply(std::uint8_t value, std::uint8_t alpha)
{
    // Alpha must not be zero; GetPixel sees to that. Value 100 at alpha 128 gives (25500 + 64) /
    // 128 = 199, so a 200 stored by Premultiply comes back as 199. The cap matters for a stored
    // channel larger than its alpha, which would otherwise overflow the byte.
    return std::uint8_t(std::min(255, (value * 255 + alpha / 2) / alpha));
}

// The matrix that maps the image's pixels onto the parallelogram; false when nothing would
// be covered.
bool GetImagePlacement(const TCanvasBitmap& image, const std::array<TPointF, 3>& destination,
                       const TPDFTransformationMatrix& worldTransform, cairo_matrix_t& placement)
{
    if (!std::all_of(destination.begin(), destination.end(), [](TPointF p) { return IsFinite(p); }))
        return false;
    const double width = image.GetWidth();
    const double height = image.GetHeight();
    const TPointF& p0 = destination[0];
    const TPointF& p1 = destination[1];
    const TPointF& p2 = destination[2];
    // The columns are the steps for one image pixel to the right and one pixel down, so (0, 0)
    // lands on p0, (width, 0) on p1 and (0, height) on p2. With a width of 100, p0.X = 10 and p1.X
    // = 60, the step is 0.5 and pixel column 100 maps to 10 + 50 = 60.
    cairo_matrix_init(&placement, (p1.X - p0.X) / width, (p1.Y - p0.Y) / width, (p2.X - p0.X) / height,
                      (p2.Y - p0.Y) / height, p0.X, p0.Y);
    cairo_matrix_t world = ToCairo(worldTransform);
    cairo_matrix_t combined;
    // cairo applies the first factor first: image pixels to world space, then world space to the
    // device.
    cairo_matrix_multiply(&combined, &placement, &world);
    // A flat parallelogram covers nothing; cairo would put the context in error over it, and
    // an image reaching beyond the largest device coordinates the surface itself.
    if (!IsCairoInvertible(placement) || !IsCairoInvertible(combined))
        return false;
    // An affine map takes the rectangle to a parallelogram, so testing its four corners bounds
    // everything in between.
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {width, 0.0}, {0.0, height}, {width, height}}) {
        double deviceX = x, deviceY = y;
        cairo_matrix_transform_point(&combined, &deviceX, &deviceY);
        // Written as a negated "within range" test so that a NaN, which fails any comparison, is
        // refused as well.
        if (!(std::abs(deviceX) <= CanvasMaxDeviceCoordinate && std::abs(deviceY) <= CanvasMaxDeviceCoordinate))
            return false;
    }
    return true;
}

TPatternPtr CreateImagePattern(const TCanvasBitmap& image, cairo_filter_t filter)
{
    TSurfacePtr surface = WrapBitmap(image);
    // The pattern takes its own reference to the surface, so the local one may go at the end of
    // the function. The image's pixels are still shared and must stay alive while the pattern is
    // in use.
    TPatternPtr pattern(cairo_pattern_create_for_surface(surface.get()));
    // Pixels beyond the edge repeat the edge, so that a filtered edge does not fade to
    // transparent inside the parallelogram.
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern.get(), filter);
    return pattern;
}

} // namespace

// --- Values --------------------------------------------------------------------------------

namespace {

// Zeroed pixel memory. A page-sized bitmap is touched page by page when it is first painted,
// and in a virtual machine every page fault is costly: bitmaps of several megabytes are put
// on huge pages where the system offers them, which takes hundreds of faults down to a few.
std::uint32_t* AllocateBits(std::size_t bytes)
{
    constexpr std::size_t HugePage = std::size_t(2) << 20;
    void* bits = nullptr;
    if (bytes >= 2 * HugePage) {
        // aligned_alloc wants a size that is a multiple of the alignment, here 2 MiB: a request
        // for 5 MiB becomes 6 MiB.
        const std::size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
        bits = std::aligned_alloc(HugePage, rounded);
        if (bits) {
            // The advice has to come before the memset, because the first write to the memory is
            // what brings its pages in. It is only a hint; where the system declines it, the
            // memory works all the same, so the result is not looked at.
            madvise(bits, rounded, MADV_HUGEPAGE);
            // aligned_alloc leaves the memory undefined, while callers count on zeroed pixels. The
            // rounding at the end lies outside the bitmap and is left alone.
            std::memset(bits, 0, bytes);
        }
    } else {
        bits = std::calloc(bytes, 1);
    }
    if (!bits)
        throw std::bad_alloc();
    return static_cast<std::uint32_t*>(bits);
}

} // namespace

TCanvasBitmap::TCanvasBitmap(int width, int height) : FWidth(width), FHeight(height)
{
    // The sides are checked first, and the product is formed in 64 bits, so that a large width and
    // height cannot overflow before they are compared with the pixel limit.
    if (width < 1 || height < 1 || width > CanvasMaxBitmapSide || height > CanvasMaxBitmapSide ||
        std::int64_t(width) * height > CanvasMaxBitmapPixels)
        throw ECanvasException("Bitmap size " + std::to_string(width) + " x " + std::to_string(height) +
                               " is not supported.");
    // The surface layer expects rows of exactly four bytes per pixel, which is what we store.
    if (cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width) != GetStride())
        throw ECanvasException("Unexpected bitmap row layout.");
    // Zeroed words mean that a new bitmap starts fully transparent.
    FBits.reset(AllocateBits(std::size_t(width) * std::size_t(height) * sizeof(std::uint32_t)));
}

TCanvasBitmap::TCanvasBitmap(const TCanvasBitmap& other) : TCanvasBitmap(other.FWidth, other.FHeight)
{
    // The delegated constructor has already allocated a block of the same dimensions, so the
    // pixels can be copied in one go, still premultiplied.
    std::memcpy(FBits.get(), other.FBits.get(), std::size_t(FWidth) * std::size_t(FHeight) * sizeof(std::uint32_t));
}

void TCanvasBitmap::TFree::operator()(std::uint32_t* bits) const
{
    // free is the right counterpart for both calloc and aligned_alloc, so the deleter need not
    // know which of the two AllocateBits used.
    std::free(bits);
}

void TCanvasBitmap::CheckPosition(int x, int y) const
{
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight)
        throw ECanvasException("Pixel position outside the bitmap.");
}

std::uint8_t* TCanvasBitmap::GetScanline(int y)
{
    // A bitmap is at least one pixel wide, so column 0 is within range and only y can make this
    // throw.
    CheckPosition(0, y);
    return reinterpret_cast<std::uint8_t*>(FBits.get() + std::size_t(y) * std::size_t(FWidth));
}

const std::uint8_t* TCanvasBitmap::GetScanline(int y) const
{
    CheckPosition(0, y);
    return reinterpret_cast<const std::uint8_t*>(FBits.get() + std::size_t(y) * std::size_t(FWidth));
}

TCanvasColor TCanvasBitmap::GetPixel(int x, int y) const
{
    CheckPosition(x, y);
    std::uint32_t word = FBits[std::size_t(y) * std::size_t(FWidth) + std::size_t(x)];
    TCanvasColor color = TCanvasColor::FromARGB(word);
    // At alpha 0 the colour cannot be recovered, and dividing by alpha would fail; such a pixel
    // reads as a default colour.
    if (color.A == 0)
        return {};
    // At alpha 255 the stored channels equal the plain ones, so opaque pixels skip the division
    // and come back exactly.
    if (color.A < 255) {
        color.R = Unpremultiply(color.R, color.A);
        color.G = Unpremultiply(color.G, color.A);
        color.B = Unpremultiply(color.B, color.A);
    }
    return color;
}

void TCanvasBitmap::SetPixel(int x, int y, TCanvasColor color)
{
    CheckPosition(x, y);
    // The bitmap stores premultiplied colour, as cairo's ARGB32 format requires. At alpha 0 all
    // three channels become 0, so the colour given for a transparent pixel is lost.
    color.R = Premultiply(color.R, color.A);
    color.G = Premultiply(color.G, color.A);
    color.B = Premultiply(color.B, color.A);
    FBits[std::size_t(y) * std::size_t(FWidth) + std::size_t(x)] = color.ToARGB();
}

void TCanvasPath::AddRectangle(const TRectF& rect)
{
    StartFigure({rect.Left, rect.Top});
    LineTo({rect.Right, rect.Top});
    LineTo({rect.Right, rect.Bottom});
    LineTo({rect.Left, rect.Bottom});
    CloseFigure();
}

TCanvasRegion TCanvasRegion::FromRect(const TRectF& rect)
{
    TCanvasRegion region;
    region.FInfinite = false;
    region.FRect = rect;
    TCanvasPath path;
    path.AddRectangle(rect);
    // Whenever FRect is set, FPaths[0] is that same rectangle as a path. Intersect relies on this
    // and keeps it so.
    region.FPaths.push_back(std::move(path));
    return region;
}

TCanvasRegion TCanvasRegion::FromPath(const TCanvasPath& path)
{
    TCanvasRegion region;
    region.FInfinite = false;
    // FRect stays empty even if the path happens to be a rectangle, so Intersect handles the
    // region by its paths alone.
    region.FPaths.push_back(path);
    return region;
}

void TCanvasRegion::AddPath(const TCanvasPath& path)
{
    // The list holds at most MaxPaths entries; a path that comes after that is not added.
    if (FPaths.size() < MaxPaths)
        FPaths.push_back(path);
}

void TCanvasRegion::Intersect(const TCanvasRegion& other)
{
    // An infinite region limits nothing: as the other operand it changes nothing, and as this one
    // it is simply replaced by the other.
    if (other.FInfinite)
        return;
    if (FInfinite) {
        *this = other;
        return;
    }
    // Index of the first path of the other region that still has to be appended. It becomes 1 when
    // the other region has a rectangle, because its path 0 is that rectangle and is merged here
    // instead.
    size_t first = 0;
    if (other.FRect) {
        first = 1;
        if (FRect) {
            const float left = std::max(FRect->Left, other.FRect->Left);
            const float top = std::max(FRect->Top, other.FRect->Top);
            const float right = std::min(FRect->Right, other.FRect->Right);
            const float bottom = std::min(FRect->Bottom, other.FRect->Bottom);
            // The max keeps the rectangle from turning inside out when the two do not meet. For
            // 0..10 and 20..30, left is 20 and right is 10; right is raised to 20, which leaves a
            // rectangle of no width that clips everything away.
            FRect = TRectF{left, top, std::max(left, right), std::max(top, bottom)};
            TCanvasPath path;
            path.AddRectangle(*FRect);
            // Two rectangles collapse into one, so repeated rectangular clips do not lengthen the
            // path list.
            FPaths[0] = std::move(path);
        } else {
            FRect = other.FRect;
            // The rectangle goes to the front, so that FPaths[0] and FRect agree again. If that
            // takes the list past MaxPaths, the last path makes room.
            FPaths.insert(FPaths.begin(), other.FPaths[0]);
            if (FPaths.size() > MaxPaths)
                FPaths.pop_back();
        }
    }
    for (size_t i = first; i < other.FPaths.size(); ++i)
        AddPath(other.FPaths[i]);
}

TCanvasBrush TCanvasBrush::Solid(TCanvasColor color)
{
    TCanvasBrush brush;
    brush.FColor = color;
    return brush;
}

TCanvasBrush TCanvasBrush::Texture(std::shared_ptr<const TCanvasBitmap> bitmap, const TPDFTransformationMatrix& transform)
{
    if (!bitmap)
        throw ECanvasException("A texture brush needs a bitmap.");
    TCanvasBrush brush;
    // The brush shares ownership of the bitmap, which therefore lives at least as long as the
    // brush.
    brush.FTexture = std::move(bitmap);
    brush.FTransform = transform;
    return brush;
}

TCairoCanvasFactory& TCairoCanvasFactory::Instance()
{
    static TCairoCanvasFactory factory(true);
    return factory;
}

TCairoCanvasFactory& TCairoCanvasFactory::Aliased()
{
    static TCairoCanvasFactory factory(false);
    return factory;
}

std::unique_ptr<TCanvas> TCairoCanvasFactory::CreateCanvas(std::shared_ptr<TCanvasBitmap> target)
{
    auto canvas = std::make_unique<TCairoCanvas>(std::move(target));
    // This is final for the canvas: a later SetSmoothing(true) leaves smoothing off, and glyph
    // runs are drawn without it too.
    if (!FSmoothing)
        canvas->ForbidSmoothing();
    return canvas;
}

// --- The cairo canvas ----------------------------------------------------------------------

TCairoCanvas::TCairoCanvas(std::shared_ptr<TCanvasBitmap> target) : FTarget(std::move(target))
{
    if (!FTarget)
        throw ECanvasException("A canvas needs a bitmap.");
    // The parameter has been moved from, so the size is read through FTarget.
    FWidth = FTarget->GetWidth();
    FHeight = FTarget->GetHeight();
    // The surface draws straight into the bitmap's memory. FTarget holds a share of the bitmap,
    // which keeps that memory alive as long as the canvas.
    FSurface = cairo_image_surface_create_for_data(FTarget->GetScanline(0), CAIRO_FORMAT_ARGB32, FTarget->GetWidth(),
                                                   FTarget->GetHeight(), FTarget->GetStride());
    cairo_status_t status = cairo_surface_status(FSurface);
    // The destructor does not run for an object whose constructor throws, so the surface has to be
    // released by hand here and in the catch block below.
    if (status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(FSurface);
        throw ECanvasException(cairo_status_to_string(status));
    }
    try {
        CreateContext();
    } catch (...) {
        cairo_surface_destroy(FSurface);
        throw;
    }
}

TCairoCanvas::TCairoCanvas(_cairo_surface* surface, int width, int height) : FWidth(width), FHeight(height)
{
    if (!surface || width < 1 || height < 1)
        throw ECanvasException("A canvas needs a surface of at least one pixel.");
    CheckSurface(surface);
    // The canvas takes a reference of its own and drops it in the destructor; the caller keeps and
    // releases its own.
    FSurface = cairo_surface_reference(surface);
    // True for surfaces that can store text together with its glyphs, such as cairo's PDF surface.
    // DrawGlyphRun then passes on the characters too.
    FKeepsText = cairo_surface_has_show_text_glyphs(surface);
    try {
        CreateContext();
    } catch (...) {
        cairo_surface_destroy(FSurface);
        throw;
    }
}

TCairoCanvas::~TCairoCanvas()
{
    cairo_destroy(FContext);
    // Drawing that cairo still holds back reaches the pixels or the device here, before the canvas
    // gives up its reference to the surface.
    cairo_surface_flush(FSurface);
    cairo_surface_destroy(FSurface);
}

void TCairoCanvas::CreateContext()
{
    cairo_t* context = cairo_create(FSurface);
    cairo_status_t status = cairo_status(context);
    if (status != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(context);
        throw ECanvasException(cairo_status_to_string(status));
    }
    // The old context goes only after the new one has proved usable, so a failure above leaves
    // FContext as it was. On the first call from a constructor there is no old context, and
    // cairo_destroy accepts null.
    cairo_destroy(FContext);
    FContext = context;
    ApplyState();
}

// Brings a new context to the state held in the fields; the world transform is set at the end of
// ApplyClip. Line width, dashes, fill rule and source are not restored here, since the drawing
// methods set them on each use.
void TCairoCanvas::ApplyState()
{
    cairo_set_antialias(FContext, FSmoothing ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(FContext, ToCairo(FBlendMode));
    ApplyClip();
}

void TCairoCanvas::SetBlendMode(TCanvasBlendMode mode)
{
    // The field is what a replacement context gets its operator from, so it must be set along with
    // the context.
    FBlendMode = mode;
    cairo_set_operator(FContext, ToCairo(mode));
}

void TCairoCanvas::ApplyClip()
{
    // cairo can only narrow a clip, never widen it, so each change starts again from no clip at
    // all. The identity matrix then makes the rectangle and the paths count as device pixels,
    // whatever the world transform is.
    cairo_reset_clip(FContext);
    cairo_identity_matrix(FContext);
    cairo_new_path(FContext);
    if (FPaintRect) {
        cairo_rectangle(FContext, FPaintRect->X, FPaintRect->Y, FPaintRect->Width, FPaintRect->Height);
        cairo_clip(FContext);
    }
    // Each cairo_clip intersects with what is already there and clears the current path, so the
    // paths combine one by one. A default region has no paths and adds no limit.
    for (const TCanvasPath& path : FClip.GetPaths()) {
        AppendPath(path);
        cairo_clip(FContext);
    }
    // The clip was built under the identity matrix; drawing that follows expects the world
    // transform back in place.
    cairo_matrix_t matrix = ToCairo(FWorldTransform);
    cairo_set_matrix(FContext, &matrix);
}

void TCairoCanvas::CheckStatus()
{
    // The drawing methods end here. cairo ignores calls on a context in error, so one check after
    // a series of calls finds a failure in any of them.
    cairo_status_t status = cairo_status(FContext);
    if (status == CAIRO_STATUS_SUCCESS)
        return;
    // A cairo context stays in error for good; carry on with a fresh one in the same state.
    std::string message = cairo_status_to_string(status);
    // If the surface itself has failed, no usable context can be made for it and CreateContext
    // throws in place of the line below.
    CreateContext();
    throw ECanvasException(message);
}

int TCairoCanvas::GetWidth() const
{
    return FWidth;
}

int TCairoCanvas::GetHeight() const
{
    return FHeight;
}

void TCairoCanvas::BeginPaint(const TCanvasRect& rect)
{
    // The rectangle is in device pixels and stays in force until EndPaint: SetClip and ResetClip
    // only replace FClip, and ApplyClip applies both.
    FPaintRect = rect;
    FClip = TCanvasRegion();
    ApplyClip();
    CheckStatus();
}

void TCairoCanvas::EndPaint()
{
    // Flushing first puts everything painted so far into the surface before the paint rectangle is
    // lifted.
    Flush();
    FPaintRect.reset();
    FClip = TCanvasRegion();
    ApplyClip();
    CheckStatus();
}

void TCairoCanvas::SetSmoothing(bool smoothing)
{
    // FSmoothingAllowed has the last word, so the request is dropped once ForbidSmoothing has been
    // called.
    FSmoothing = smoothing && FSmoothingAllowed;
    cairo_set_antialias(FContext, FSmoothing ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void TCairoCanvas::ForbidSmoothing()
{
    FSmoothingAllowed = false;
    SetSmoothing(false);
}

// Adds the path's figures to the context's current path and sets its fill rule. It does not clear
// what is there, so callers begin with cairo_new_path or rely on cairo_clip having done so. A
// figure with a single non-finite point is left out whole, while the others are kept.
void TCairoCanvas::AppendPath(const TCanvasPath& path)
{
    const auto& elements = path.GetElements();
    std::size_t begin = 0;
    while (begin < elements.size()) {
        // One figure: up to the next start.
        std::size_t end = begin + 1;
        // The element at begin belongs to the figure whatever it is. Start, Line, Line, Close,
        // Start, Line gives the ranges 0 to 4 and 4 to 6, with the end excluded.
        while (end < elements.size() && elements[end].Operation != TCanvasPath::TOperation::Start)
            ++end;
        bool finite = std::all_of(elements.begin() + std::ptrdiff_t(begin), elements.begin() + std::ptrdiff_t(end),
                                  [](const TCanvasPath::TElement& element) {
                                      switch (element.Operation) {
                                      case TCanvasPath::TOperation::Bezier:
                                          return IsFinite(element.Points[0]) && IsFinite(element.Points[1]) &&
                                                 IsFinite(element.Points[2]);
                                      // A Close element has no point of its own, so its Points are
                                      // not looked at.
                                      case TCanvasPath::TOperation::Close:
                                          return true;
                                      default:
                                          return IsFinite(element.Points[0]);
                                      }
                                  });
        if (finite) {
            for (std::size_t i = begin; i < end; ++i) {
                const auto& e = elements[i];
                switch (e.Operation) {
                case TCanvasPath::TOperation::Start:
                    cairo_move_to(FContext, e.Points[0].X, e.Points[0].Y);
                    break;
                case TCanvasPath::TOperation::Line:
                    cairo_line_to(FContext, e.Points[0].X, e.Points[0].Y);
                    break;
                case TCanvasPath::TOperation::Bezier:
                    cairo_curve_to(FContext, e.Points[0].X, e.Points[0].Y, e.Points[1].X, e.Points[1].Y,
                                   e.Points[2].X, e.Points[2].Y);
                    break;
                case TCanvasPath::TOperation::Close:
                    cairo_close_path(FContext);
                    break;
                }
            }
        } else {
            // Nothing that follows may continue from the dropped figure's points.
            cairo_new_sub_path(FContext);
        }
        begin = end;
    }
    // The rule is part of the context and applies to the cairo_fill or cairo_clip that follows, so
    // it must be set before them for each path.
    cairo_set_fill_rule(FContext, path.GetFillRule() == TCanvasFillRule::Alternate ? CAIRO_FILL_RULE_EVEN_ODD
                                                                                   : CAIRO_FILL_RULE_WINDING);
}

// Returns false when the brush would paint nothing; callers then skip the painting call but still
// tidy up. cairo fixes a pattern to the matrix in force when it is set, so the world transform has
// to be current at this point.
bool TCairoCanvas::SetSource(const TCanvasBrush& brush)
{
    if (!brush.IsTexture()) {
        TCanvasColor c = brush.GetColor();
        cairo_set_source_rgba(FContext, c.R / 255.0, c.G / 255.0, c.B / 255.0, c.A / 255.0);
        return true;
    }
    cairo_matrix_t matrix = ToCairo(brush.GetTransform());
    // The pattern matrix maps the other way, from world space into the bitmap.
    if (!IsCairoInvertible(matrix))
        return false;
    // A brush that doubles the size of its texture has a scale of 2; cairo needs 0.5, the step in
    // the bitmap for one unit in world space.
    cairo_matrix_invert(&matrix);
    // The rasteriser keeps pattern transforms in 16.16 fixed point: a texture shrunk or
    // enlarged beyond it would put the whole canvas into an error state. Such a texture is
    // finer or coarser than anything a pixel can show; it paints nothing.
    constexpr double LargestScale = 32767;
    constexpr double SmallestScale = 1.0 / 32768;
    // Only the four scale and skew terms count, not the offsets. A texture shrunk to 1/40000 has
    // an inverse scale of 40000, which is above the limit, and is refused.
    const double largest = std::max({std::fabs(matrix.xx), std::fabs(matrix.yx), std::fabs(matrix.xy), std::fabs(matrix.yy)});
    if (largest > LargestScale || largest < SmallestScale)
        return false;
    TSurfacePtr surface = WrapBitmap(*brush.GetTexture());
    TPatternPtr pattern(cairo_pattern_create_for_surface(surface.get()));
    // The bitmap is repeated in both directions, so the texture tiles the whole plane.
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern.get(), ToCairo(FInterpolation));
    cairo_pattern_set_matrix(pattern.get(), &matrix);
    // The context keeps a reference to the pattern, and the pattern one to the surface, so both
    // locals may go. The bitmap's pixels are only borrowed, which is why callers end with
    // ReleaseSource.
    cairo_set_source(FContext, pattern.get());
    return true;
}

void TCairoCanvas::ReleaseSource()
{
    // The context must not keep a pattern over a texture bitmap it does not own.
    cairo_set_source_rgb(FContext, 0, 0, 0);
}

void TCairoCanvas::FillPath(const TCanvasPath& path, const TCanvasBrush& brush)
{
    cairo_new_path(FContext);
    AppendPath(path);
    if (SetSource(brush))
        cairo_fill(FContext);
    // cairo_fill uses up the path, but when the brush was refused it is still there and would join
    // the next drawing. The source is dropped before CheckStatus, since that may throw.
    cairo_new_path(FContext);
    ReleaseSource();
    CheckStatus();
}

void TCairoCanvas::StrokePath(const TCanvasPath& path, const TCanvasPen& pen)
{
    // A pen of zero, negative or non-finite width draws nothing; zero does not stand for a
    // thinnest line.
    if (!std::isfinite(pen.Width) || pen.Width <= 0)
        return;
    cairo_set_line_width(FContext, pen.Width);
    switch (pen.Cap) {
    case TCanvasLineCap::Flat:
        cairo_set_line_cap(FContext, CAIRO_LINE_CAP_BUTT);
        break;
    case TCanvasLineCap::Square:
        cairo_set_line_cap(FContext, CAIRO_LINE_CAP_SQUARE);
        break;
    case TCanvasLineCap::Round:
        cairo_set_line_cap(FContext, CAIRO_LINE_CAP_ROUND);
        break;
    }
    switch (pen.Join) {
    case TCanvasLineJoin::Miter:
        cairo_set_line_join(FContext, CAIRO_LINE_JOIN_MITER);
        break;
    case TCanvasLineJoin::Round:
        cairo_set_line_join(FContext, CAIRO_LINE_JOIN_ROUND);
        break;
    case TCanvasLineJoin::Bevel:
        cairo_set_line_join(FContext, CAIRO_LINE_JOIN_BEVEL);
        break;
    }
    // A NaN or infinite limit would reach cairo's join calculation, so cairo's own default of 10
    // takes its place.
    cairo_set_miter_limit(FContext, std::isfinite(pen.MiterLimit) ? pen.MiterLimit : 10.0);

    // Dash lengths and offset are given in multiples of the pen width. Width 2 with the pattern 3,
    // 1 gives dashes of 6 and 2, a total of 8; an offset of 5.5 becomes 11 and is reduced to 3.
    std::vector<double> dashes;
    double total = 0;
    bool usable = true;
    for (double entry : pen.DashPattern) {
        if (!std::isfinite(entry) || entry < 0) {
            usable = false;
            break;
        }
        dashes.push_back(entry * pen.Width);
        total += entry * pen.Width;
    }
    // cairo puts the context in error over a negative entry or a pattern that is all zeros. Such a
    // pattern, like an empty one or one whose sum is not finite, gives a solid line instead.
    if (usable && total > 0 && std::isfinite(total)) {
        double offset = std::isfinite(pen.DashOffset) ? pen.DashOffset * pen.Width : 0.0;
        // cairo reduces the offset by the pattern length one step at a time; keep it small.
        offset = std::isfinite(offset) ? std::fmod(offset, total) : 0.0;
        cairo_set_dash(FContext, dashes.data(), int(dashes.size()), offset);
    } else {
        // The dash setting stays in the context between strokes, so a solid line has to clear it
        // explicitly.
        cairo_set_dash(FContext, nullptr, 0, 0);
    }

    cairo_new_path(FContext);
    AppendPath(path);
    if (SetSource(pen.Brush))
        cairo_stroke(FContext);
    cairo_new_path(FContext);
    ReleaseSource();
    CheckStatus();
}

void TCairoCanvas::DrawLine(TPointF from, TPointF to, const TCanvasPen& pen)
{
    TCanvasPath path;
    // The figure stays open, so the pen's cap is drawn at both ends.
    path.StartFigure(from);
    path.LineTo(to);
    StrokePath(path, pen);
}

void TCairoCanvas::SetClip(const TCanvasRegion& region)
{
    // The canvas keeps its own copy, so later changes to the caller's region have no effect. The
    // new region replaces the earlier one instead of narrowing it, and is read in device pixels.
    FClip = region;
    ApplyClip();
    CheckStatus();
}

void TCairoCanvas::ResetClip()
{
    FClip = TCanvasRegion();
    ApplyClip();
    CheckStatus();
}

TRectF TCairoCanvas::GetClipBounds()
{
    // cairo gives the extents in the current user space; under the identity matrix they come out
    // in device pixels. The world transform is put back before the status is checked.
    cairo_identity_matrix(FContext);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(FContext, &x1, &y1, &x2, &y2);
    cairo_matrix_t matrix = ToCairo(FWorldTransform);
    cairo_set_matrix(FContext, &matrix);
    CheckStatus();
    // cairo reports the whole surface for an unclipped context; the surface bounds it anyway.
    x1 = std::max(x1, 0.0);
    y1 = std::max(y1, 0.0);
    x2 = std::min(x2, double(GetWidth()));
    y2 = std::min(y2, double(GetHeight()));
    // A clip that leaves nothing visible gives a default rectangle, not one with its sides
    // reversed.
    if (x2 <= x1 || y2 <= y1)
        return {};
    return {float(x1), float(y1), float(x2), float(y2)};
}

void TCairoCanvas::DrawImage(const TCanvasBitmap& image, const std::array<TPointF, 3>& destination, double alpha)
{
    // Written as a negation so that a NaN alpha draws nothing either. Values above 1 are treated
    // as 1.
    if (!(alpha > 0))
        return;
    alpha = std::min(alpha, 1.0);
    cairo_matrix_t placement;
    if (!GetImagePlacement(image, destination, FWorldTransform, placement))
        return;
    TPatternPtr pattern = CreateImagePattern(image, ToCairo(FInterpolation));
    cairo_save(FContext);
    // From here on one unit is one image pixel. The source is set after this, so the pattern needs
    // no matrix of its own to land on the parallelogram.
    cairo_transform(FContext, &placement);
    cairo_set_source(FContext, pattern.get());
    cairo_new_path(FContext);
    cairo_rectangle(FContext, 0, 0, image.GetWidth(), image.GetHeight());
    // The pattern repeats its edge pixels without end and the paint call covers the whole clip, so
    // this clip is what confines the image to its parallelogram.
    cairo_clip(FContext);
    cairo_paint_with_alpha(FContext, alpha);
    // Restoring also drops the source, which points into the caller's bitmap.
    cairo_restore(FContext);
    CheckStatus();
}

void TCairoCanvas::FillMask(const TCanvasBitmap& mask, const std::array<TPointF, 3>& destination,
                            const TCanvasBrush& brush)
{
    cairo_matrix_t placement;
    if (!GetImagePlacement(mask, destination, FWorldTransform, placement))
        return;
    cairo_save(FContext);
    // The brush is set in world space before the mask's placement is applied, so that a
    // texture brush keeps its own placement.
    if (SetSource(brush)) {
        // The mask pattern is created only now, but unlike the source it is read under the matrix
        // in force at cairo_mask, which includes the placement.
        TPatternPtr pattern = CreateImagePattern(mask, ToCairo(FInterpolation));
        cairo_transform(FContext, &placement);
        cairo_new_path(FContext);
        cairo_rectangle(FContext, 0, 0, mask.GetWidth(), mask.GetHeight());
        // Keeps the mask's repeated edge pixels from letting the brush through outside the
        // parallelogram.
        cairo_clip(FContext);
        // Only the alpha of the mask counts: it sets how much of the brush is painted at each
        // place, and the mask's colours are ignored.
        cairo_mask(FContext, pattern.get());
    }
    cairo_restore(FContext);
    ReleaseSource();
    CheckStatus();
}

void TCairoCanvas::DrawImage(const TCanvasBitmap& image, int x, int y)
{
    const float left = float(x);
    const float top = float(y);
    // The corners go in the order top left, top right, bottom left. A 20 x 10 image at (5, 7)
    // gives (5, 7), (25, 7) and (5, 17). These are world coordinates, so the world transform still
    // moves and scales the image.
    DrawImage(image, {TPointF{left, top}, TPointF{left + float(image.GetWidth()), top},
                      TPointF{left, top + float(image.GetHeight())}});
}

void TCairoCanvas::SetWorldTransform(const TPDFTransformationMatrix& matrix)
{
    cairo_matrix_t m = ToCairo(matrix);
    // Checked beforehand, because cairo would put the whole context in error over such a matrix.
    // The clip is not touched by a new transform, as it is held in device pixels.
    if (!IsCairoInvertible(m))
        throw ECanvasException("The world transform cannot be inverted.");
    cairo_set_matrix(FContext, &m);
    // Kept only once cairo has accepted it, so that a refused matrix is not set again on the
    // fresh context that replaces the failed one.
    CheckStatus();
    FWorldTransform = matrix;
}

void TCairoCanvas::ResetWorldTransform()
{
    SetWorldTransform(TPDFTransformationMatrix());
}

void TCairoCanvas::TranslateWorldTransform(double dx, double dy)
{
    MultiplyWorldTransform(TPDFTransformationMatrix(1, 0, 0, 1, dx, dy));
}

void TCairoCanvas::MultiplyWorldTransform(const TPDFTransformationMatrix& matrix)
{
    // Going through SetWorldTransform means that a product which cannot be inverted throws and
    // leaves the present transform in place.
    SetWorldTransform(TPDFTransformationMatrix::MultiplyMatrix(matrix, FWorldTransform));
}

std::shared_ptr<TCanvasBitmap> TCairoCanvas::CopyPixels(const TCanvasRect& rect)
{
    // The bitmap's constructor throws for a size it does not support. The new bitmap is
    // transparent, and parts of the rectangle outside the canvas stay that way; without a target
    // bitmap the whole result does.
    auto result = std::make_shared<TCanvasBitmap>(rect.Width, rect.Height);
    if (!FTarget)
        return result;
    Flush();
    // The overlap of the rectangle with the canvas, in 64 bits so that no sum overflows.
    const std::int64_t left = std::max<std::int64_t>(rect.X, 0);
    const std::int64_t top = std::max<std::int64_t>(rect.Y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t(rect.X) + rect.Width, GetWidth());
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(rect.Y) + rect.Height, GetHeight());
    // With X = -5 and Width = 20 on a canvas 100 wide, left is 0 and right is 15: 15 pixels are
    // copied per row, starting 5 pixels, or 20 bytes, into the result. When the two do not overlap
    // across, left < right fails and no row is copied.
    for (std::int64_t y = top; y < bottom && left < right; ++y) {
        const std::uint8_t* source = FTarget->GetScanline(int(y)) + left * 4;
        std::uint8_t* target = result->GetScanline(int(y - rect.Y)) + (left - rect.X) * 4;
        std::memcpy(target, source, std::size_t(right - left) * 4);
    }
    return result;
}

void TCairoCanvas::Clear(TCanvasColor color)
{
    cairo_save(FContext);
    // SOURCE replaces the pixels, alpha included, so clearing to a transparent colour really
    // erases. The clip still applies, and the restore brings back the blend mode and the former
    // source.
    cairo_set_operator(FContext, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(FContext, color.R / 255.0, color.G / 255.0, color.B / 255.0, color.A / 255.0);
    cairo_paint(FContext);
    cairo_restore(FContext);
    CheckStatus();
}

void TCairoCanvas::Flush()
{
    cairo_surface_flush(FSurface);
    // The caller may now write the pixels; cairo must not trust anything it remembers of them.
    if (FTarget)
        cairo_surface_mark_dirty(FSurface);
    // Flushing returns no result, so a failure shows only in the surface's status.
    CheckSurface(FSurface);
}

// --- Glyph runs ------------------------------------------------------------------------------

namespace {

struct TScaledFontDeleter {
    void operator()(cairo_scaled_font_t* font) const { cairo_scaled_font_destroy(font); }
};
using TScaledFontPtr = std::unique_ptr<cairo_scaled_font_t, TScaledFontDeleter>;

// The run's scaled font and its glyphs placed in device pixels; none when there is nothing to
// draw.
// The run's glyphs placed for cairo; sources, when asked for, receives the index in the run of
// each placed glyph (glyphs the face lacks or far off the device are left out).
TScaledFontPtr PrepareGlyphRun(const TCanvasGlyphRun& run, std::vector<cairo_glyph_t>& glyphs,
                               std::vector<std::size_t>* sources = nullptr)
{
    // A null font and a font of another type both give null here, so one test covers them.
    const auto* font = dynamic_cast<const TCairoFont*>(run.Font.get());
    if (!font)
        throw ECanvasException("A glyph run needs a font made by the font engine.");
    const std::size_t count = run.Glyphs.size();
    if (count == 0)
        return nullptr;
    // Written as a sum to keep clear of unsigned subtraction. Three glyphs need at least two
    // advances, since the one after the last glyph moves nothing.
    if (run.Advances.size() + 1 < count)
        throw ECanvasException("A glyph run needs an advance for every glyph but the last.");
    // A flat transform covers nothing.
    if (run.Transform && !IsCairoInvertible(ToCairo(*run.Transform)))
        return nullptr;

    TScaledFontPtr scaledFont(font->AcquireScaledFont(run.Transform ? &*run.Transform : nullptr));
    std::vector<std::uint32_t> indexes;
    font->GetFace().ResolveGlyphs(scaledFont.get(), run.Kind, run.Glyphs, indexes);
    // The substitution works on glyph indexes, so it can only follow the step that resolves them.
    if (run.VerticalForms)
        font->GetFace().SubstituteVerticalForms(scaledFont.get(), indexes);

    glyphs.reserve(count);
    const TPointF direction = font->GetBaselineDirection();
    // Sum of the advances so far along the baseline. With X = 10, a horizontal baseline and
    // advances of 5 and 7, the third glyph starts at 10 + 12 = 22; a run transform that doubles
    // everything then puts it at 44.
    double distance = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (indexes[i] != TFontFace::NoGlyph) {
            // In double precision: glyph origins far along a run must not drift.
            double x = run.X + distance * direction.X;
            double y = run.Y + distance * direction.Y;
            // Shifts may be shorter than the run; glyphs beyond its end get none. A shift is added
            // before the run's transform and is therefore transformed with it.
            if (i < run.Shifts.size()) {
                x += run.Shifts[i].X;
                y += run.Shifts[i].Y;
            }
            if (run.Transform) {
                const TPDFTransformationMatrix& m = *run.Transform;
                // The new x is held back in mapped because the line for y still needs the old one.
                const double mapped = m.a * x + m.c * y + m.e;
                y = m.b * x + m.d * y + m.f;
                x = mapped;
            }
            // A position that is NaN fails both comparisons and is left out too.
            if (std::abs(x) <= CanvasMaxDeviceCoordinate && std::abs(y) <= CanvasMaxDeviceCoordinate) {
                glyphs.push_back({indexes[i], x, y});
                if (sources)
                    sources->push_back(i);
            }
        }
        // Stands outside the test for a missing glyph, so a glyph that is not drawn still takes up
        // its room and the ones after it keep their places.
        if (i < run.Advances.size())
            distance += run.Advances[i];
    }
    return scaledFont;
}

bool HasGlyphScales(const TCanvasGlyphRun& run)
{
    // Scales count only when there is exactly one for each glyph, and a run where all are 1 needs
    // no splitting. The parts made by SplitByScale carry no scales, so drawing them does not split
    // again.
    return run.Scales.size() == run.Glyphs.size() &&
           std::any_of(run.Scales.begin(), run.Scales.end(), [](double scale) { return scale != 1; });
}

// A run whose glyphs are stretched one by one, as runs of one stretch each. A part starts at
// its first glyph's origin and is stretched along the baseline about it; the advances inside
// it shrink by the stretch, so that every glyph origin stays where the whole run puts it.
std::vector<TCanvasGlyphRun> SplitByScale(const TCanvasGlyphRun& run)
{
    const auto* font = dynamic_cast<const TCairoFont*>(run.Font.get());
    if (!font)
        throw ECanvasException("A glyph run needs a font made by the font engine.");
    if (run.Advances.size() + 1 < run.Glyphs.size())
        throw ECanvasException("A glyph run needs an advance for every glyph but the last.");
    const TPointF direction = font->GetBaselineDirection();
    const double dx = direction.X, dy = direction.Y;
    std::vector<TCanvasGlyphRun> parts;
    double distance = 0;
    for (std::size_t i = 0; i < run.Glyphs.size();) {
        const double scale = std::isfinite(run.Scales[i]) && run.Scales[i] > 0 ? run.Scales[i] : 1.0;
        TCanvasGlyphRun part;
        part.Font = run.Font;
        part.Kind = run.Kind;
        part.Color = run.Color;
        part.X = run.X + distance * dx;
        part.Y = run.Y + distance * dy;
        std::size_t end = i;
        while (end < run.Glyphs.size() && run.Scales[end] == run.Scales[i]) {
            part.Glyphs.push_back(run.Glyphs[end]);
            if (run.Texts.size() == run.Glyphs.size())
                part.Texts.push_back(run.Texts[end]);
            const double advance = end < run.Advances.size() ? run.Advances[end] : 0;
            // With a scale of 2 an advance of 10 is stored as 5, and the part's stretch makes it
            // 10 again. The running distance takes the unscaled advance, so the next part starts
            // where the whole run would put it.
            part.Advances.push_back(advance / scale);
            distance += advance;
            ++end;
        }
        const double k = scale - 1;
        // Stretches along the baseline direction, taken as a vector of length 1, and leaves the
        // direction across it alone. For a horizontal baseline and a scale of 1.5 this gives a =
        // 1.5, b = 0, d = 1.
        const double a = 1 + k * dx * dx, b = k * dx * dy, d = 1 + k * dy * dy;
        // The offsets hold the part's origin in place: with part.X = 100 and a = 1.5 the offset is
        // 100 - 150 = -50, and 1.5 * 100 - 50 is 100 again.
        const TPDFTransformationMatrix stretch(a, b, b, d, part.X - (a * part.X + b * part.Y),
                                               part.Y - (b * part.X + d * part.Y));
        part.Transform = run.Transform ? TPDFTransformationMatrix::MultiplyMatrix(stretch, *run.Transform) : stretch;
        parts.push_back(std::move(part));
        i = end;
    }
    return parts;
}

// One cluster a glyph, each with the text of the run's glyph it came from.
void ShowTextGlyphs(cairo_t* context, const std::vector<std::string>& texts, const std::vector<cairo_glyph_t>& glyphs,
                    const std::vector<std::size_t>& sources)
{
    std::string utf8;
    std::vector<cairo_text_cluster_t> clusters;
    clusters.reserve(glyphs.size());
    for (std::size_t source : sources) {
        const std::string& text = texts[source];
        // cairo takes the text length as an int, so collecting stops before the total would pass
        // INT_MAX.
        if (text.size() > INT_MAX - utf8.size())
            break;
        utf8 += text;
        clusters.push_back({int(text.size()), 1});
    }
    // Stopping early leaves glyphs without a cluster, and cairo requires the clusters to cover all
    // glyphs and all text. The glyphs are then shown without their text.
    if (clusters.size() != glyphs.size()) {
        cairo_show_glyphs(context, glyphs.data(), int(glyphs.size()));
        return;
    }
    cairo_show_text_glyphs(context, utf8.data(), int(utf8.size()), glyphs.data(), int(glyphs.size()), clusters.data(),
                           int(clusters.size()), cairo_text_cluster_flags_t(0));
}

// A scaled font that failed is not kept for later runs.
void ReleaseScaledFont(const TCanvasGlyphRun& run, cairo_scaled_font_t* scaledFont)
{
    // The caller must still hold its reference here, as the status is read from the font. The cast
    // is sound because PrepareGlyphRun returns a scaled font only after its checked cast of the
    // same run.Font succeeded.
    if (cairo_scaled_font_status(scaledFont) != CAIRO_STATUS_SUCCESS)
        static_cast<const TCairoFont&>(*run.Font).DiscardScaledFont(scaledFont);
}

} // namespace

void TCairoCanvas::DrawGlyphRun(const TCanvasGlyphRun& run)
{
    if (run.Color.A == 0)
        return;
    if (HasGlyphScales(run)) {
        for (const TCanvasGlyphRun& part : SplitByScale(run))
            DrawGlyphRun(part);
        return;
    }
    std::vector<cairo_glyph_t> glyphs;
    std::vector<std::size_t> sources;
    // The texts are used only when there is one for each glyph. Since PrepareGlyphRun may leave
    // glyphs out, sources is needed to find the text of each one that remains.
    const bool withText = FKeepsText && run.Texts.size() == run.Glyphs.size();
    TScaledFontPtr scaledFont = PrepareGlyphRun(run, glyphs, withText ? &sources : nullptr);
    if (!scaledFont || glyphs.empty())
        return;
    const auto& font = static_cast<const TCairoFont&>(*run.Font);
    const TCanvasColor& c = run.Color;
    cairo_save(FContext);
    // Device pixels: the clip, kept in the context, still applies.
    cairo_identity_matrix(FContext);
    cairo_set_scaled_font(FContext, scaledFont.get());
    // Glyphs too large for cairo's glyph cache are filled as paths, with the context's setting.
    const bool antialias = font.GetSpec().Antialias && FSmoothingAllowed;
    cairo_set_antialias(FContext, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgba(FContext, c.R / 255.0, c.G / 255.0, c.B / 255.0, c.A / 255.0);
    if (FTarget) {
        // On pixels, each glyph at its exact place; cairo draws what has no mask.
        std::vector<cairo_glyph_t> others;
        TCairoGlyphMasks::ForThisThread().Draw(FContext, scaledFont.get(), glyphs, antialias, others);
        // From here sources no longer matches glyphs by position. That does not matter for a
        // canvas on a bitmap: FKeepsText is set by the constructor that takes a surface, and that
        // one leaves FTarget empty.
        glyphs = std::move(others);
    }
    // A vector device keeps the text as text, and with the glyphs' texts a reader of it can
    // find the characters (the font's own character map may not lead back to them).
    if (withText && glyphs.size() <= INT_MAX)
        ShowTextGlyphs(FContext, run.Texts, glyphs, sources);
    else if (!glyphs.empty())
        cairo_show_glyphs(FContext, glyphs.data(), int(std::min<std::size_t>(glyphs.size(), INT_MAX)));
    cairo_restore(FContext);
    // Has to come before CheckStatus, which may throw and would then leave a failed font in place
    // for later runs.
    ReleaseScaledFont(run, scaledFont.get());
    CheckStatus();
}

TCanvasPath TCairoCanvas::GetGlyphRunPath(const TCanvasGlyphRun& run)
{
    // The outline is in device pixels: it includes the run's own transform but not the canvas's
    // world transform. The context serves only to build it, and nothing is painted.
    TCanvasPath path(TCanvasFillRule::Winding);
    if (HasGlyphScales(run)) {
        for (const TCanvasGlyphRun& part : SplitByScale(run))
            path.Append(GetGlyphRunPath(part));
        return path;
    }
    std::vector<cairo_glyph_t> glyphs;
    TScaledFontPtr scaledFont = PrepareGlyphRun(run, glyphs);
    if (!scaledFont || glyphs.empty())
        return path;
    cairo_save(FContext);
    cairo_identity_matrix(FContext);
    cairo_set_scaled_font(FContext, scaledFont.get());
    cairo_new_path(FContext);
    cairo_glyph_path(FContext, glyphs.data(), int(std::min<std::size_t>(glyphs.size(), INT_MAX)));
    cairo_path_t* outline = cairo_copy_path(FContext);
    // cairo_save and cairo_restore do not cover the current path, so the outline has to be cleared
    // by hand or it would become part of the next drawing.
    cairo_new_path(FContext);
    cairo_restore(FContext);
    if (outline && outline->status == CAIRO_STATUS_SUCCESS) {
        // The header's length counts the header itself and its points, so adding it leads to the
        // next segment. A curve takes 4 entries: the header at 0 and its three points at 1 to 3,
        // which is why point starts at 1.
        for (int i = 0; i < outline->num_data; i += outline->data[i].header.length) {
            const cairo_path_data_t* data = &outline->data[i];
            const auto point = [&](int k) { return TPointF{float(data[k].point.x), float(data[k].point.y)}; };
            switch (data->header.type) {
            case CAIRO_PATH_MOVE_TO:
                path.StartFigure(point(1));
                break;
            case CAIRO_PATH_LINE_TO:
                path.LineTo(point(1));
                break;
            case CAIRO_PATH_CURVE_TO:
                path.BezierTo(point(1), point(2), point(3));
                break;
            case CAIRO_PATH_CLOSE_PATH:
                path.CloseFigure();
                break;
            }
        }
    }
    // cairo hands back a path object even when copying failed, with the error in its status, so it
    // is destroyed in either case.
    cairo_path_destroy(outline);
    ReleaseScaledFont(run, scaledFont.get());
    CheckStatus();
    return path;
}

} // namespace quillan
