#include "PDFImagePainter.h"

#include "platform/PDFCanvasException.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <optional>

namespace quillan {

namespace {

TCanvasInterpolation Interpolation(TImagePainter::TMode mode)
{
    switch (mode) {
    case TImagePainter::TMode::Nearest:
        return TCanvasInterpolation::NearestNeighbor;
    case TImagePainter::TMode::Interpolated:
        return TCanvasInterpolation::Bilinear;
    default:
        return TCanvasInterpolation::HighQuality;
    }
}

// The placement moved so that the image's edges fall on whole device pixels, when the image
// stands upright or lies on its side: its edges then need no anti-aliasing, images that
// tile a picture meet without seams, and one drawing suffices. Each edge goes to the nearest
// pixel boundary; an image thinner than a pixel keeps one whole pixel, as thin rules do.
// The device extents of the unit square's two sides, x first, when it stands upright (or
// lies on its side, then `onSide` is set).
std::optional<std::pair<double, double>> UprightSides(const TPDFTransformationMatrix& device, bool& onSide)
{
    constexpr double Tolerance = 1e-6;
    const bool upright = std::abs(device.b) < Tolerance && std::abs(device.c) < Tolerance;
    onSide = !upright && std::abs(device.a) < Tolerance && std::abs(device.d) < Tolerance;
    if (!upright && !onSide)
        return std::nullopt;
    return std::pair<double, double>{upright ? device.a : device.c, upright ? device.d : device.b};
}

std::optional<TPDFTransformationMatrix> PixelAligned(const TPDFTransformationMatrix& device)
{
    bool onSide = false;
    const auto sides = UprightSides(device, onSide);
    if (!sides)
        return std::nullopt;
    const auto [dx, dy] = *sides;
    if (dx == 0 || dy == 0 || !std::isfinite(dx) || !std::isfinite(dy))
        return std::nullopt;
    // The edges of one side of the image: start and end, in the side's own direction.
    auto edges = [](double start, double extent) {
        double from = std::round(start), to = std::round(start + extent);
        if (from == to) {
            // The pixel that holds the middle of the thin side.
            const double pixel = std::floor(start + extent / 2);
            from = extent > 0 ? pixel : pixel + 1;
            to = extent > 0 ? pixel + 1 : pixel;
        }
        return std::pair{from, to};
    };
    const auto [x0, x1] = edges(device.e, dx);
    const auto [y0, y1] = edges(device.f, dy);
    if (!std::isfinite(x1 - x0) || !std::isfinite(y1 - y0))
        return std::nullopt;
    if (!onSide)
        return TPDFTransformationMatrix(x1 - x0, 0, 0, y1 - y0, x0, y0);
    return TPDFTransformationMatrix(0, y1 - y0, x1 - x0, 0, x0, y0);
}

} // namespace

template <class TPaint>
void TImagePainter::Paint(TCanvas& canvas, const TPDFTransformationMatrix& placement, TPaint&& paint) const
{
    if (!placement.GetIsInvertable())
        return;
    const TPDFTransformationMatrix savedTransform = canvas.GetWorldTransform();
    const TCanvasInterpolation savedInterpolation = canvas.GetInterpolation();
    struct TRestore {
        TCanvas& Canvas;
        TPDFTransformationMatrix Transform;
        TCanvasInterpolation Interpolation;
        // The saved transform was accepted before, so setting it again cannot fail.
        ~TRestore()
        {
            try {
                Canvas.SetWorldTransform(Transform);
            } catch (const ECanvasException&) {
            }
            Canvas.SetInterpolation(Interpolation);
        }
    } restore{canvas, savedTransform, savedInterpolation};

    canvas.MultiplyWorldTransform(placement);
    paint();
}

void TImagePainter::Draw(TCanvas& canvas, const TCanvasBitmap& bitmap, const TPDFTransformationMatrix& placement, double alpha,
                         TMode mode) const
{
    Paint(canvas, placement, [&] { DrawPainted(canvas, bitmap, alpha, mode); });
}

void TImagePainter::DrawPainted(TCanvas& canvas, const TCanvasBitmap& bitmap, double alpha, TMode mode) const
{
    if (const auto aligned = PixelAligned(canvas.GetWorldTransform())) {
        canvas.SetWorldTransform(*aligned);
        canvas.SetInterpolation(mode == TMode::Tiled ? TCanvasInterpolation::Default : Interpolation(mode));
        canvas.DrawImage(bitmap, FDestinationPoints, alpha);
        return;
    }
    switch (mode) {
    case TMode::Smooth:
        canvas.SetInterpolation(TCanvasInterpolation::HighQuality);
        canvas.DrawImage(bitmap, FDestinationPoints, alpha);
        break;
    case TMode::Tiled:
        canvas.SetInterpolation(TCanvasInterpolation::NearestNeighbor);
        canvas.DrawImage(bitmap, FCorrectedDestinationPoints, alpha);
        canvas.SetInterpolation(TCanvasInterpolation::Default);
        canvas.DrawImage(bitmap, FDestinationPoints, alpha);
        break;
    case TMode::Nearest:
    case TMode::Interpolated:
        canvas.SetInterpolation(Interpolation(mode));
        canvas.DrawImage(bitmap, FDestinationPoints, alpha);
        break;
    }
}

bool TImagePainter::TScaledKey::Matches(const TScaledKey& other) const
{
    return SourceAddress == other.SourceAddress && Width == other.Width && Height == other.Height &&
           Left == other.Left && Top == other.Top && Interpolation == other.Interpolation && !Source.expired();
}

const TCanvasBitmap* TImagePainter::GetScaled(ICanvasFactory& factory, const std::shared_ptr<const TCanvasBitmap>& bitmap,
                                              const TScaledKey& key)
{
    for (const TScaled& scaled : FScaled)
        if (scaled.Key.Matches(key))
            return scaled.Picture.get();
    const int64_t bytes = int64_t{std::abs(key.Width)} * std::abs(key.Height) * 4;
    if (bytes > MaxScaledBytes / 8)
        return nullptr;
    const auto asked = std::find_if(FAsked.begin(), FAsked.end(), [&](const TScaledKey& k) { return k.Matches(key); });
    if (asked == FAsked.end()) {
        FAsked.push_back(key);
        if (FAsked.size() > 2 * MaxScaledPictures)
            FAsked.pop_front();
        return nullptr;
    }
    FAsked.erase(asked);
    // Drawn on a transparent canvas exactly as on the page (the same matrix, so the same
    // fixed-point sample positions), then cut out: copying it gives the page's pixels.
    if (key.Left < 0 || key.Top < 0 ||
        (int64_t{key.Left} + std::abs(key.Width)) * (int64_t{key.Top} + std::abs(key.Height)) * 4 > MaxScaledBytes)
        return nullptr;
    std::shared_ptr<TCanvasBitmap> picture;
    try {
        auto area = std::make_shared<TCanvasBitmap>(key.Left + std::abs(key.Width), key.Top + std::abs(key.Height));
        std::unique_ptr<TCanvas> offscreen = factory.CreateCanvas(area);
        offscreen->SetInterpolation(key.Interpolation);
        offscreen->SetWorldTransform(TPDFTransformationMatrix(key.Width, 0, 0, key.Height,
                                                              key.Left + (key.Width < 0 ? -key.Width : 0),
                                                              key.Top + (key.Height < 0 ? -key.Height : 0)));
        offscreen->DrawImage(*bitmap, FDestinationPoints, 1);
        offscreen->Flush();
        picture = offscreen->CopyPixels({key.Left, key.Top, std::abs(key.Width), std::abs(key.Height)});
    } catch (const ECanvasException&) {
        return nullptr;
    }
    // Pictures of sources that are gone (a page's transfer function makes a new source per
    // draw) can never be asked for again.
    for (auto it = FScaled.begin(); it != FScaled.end();)
        if (it->Key.Source.expired()) {
            FScaledBytes -= int64_t{it->Picture->GetWidth()} * it->Picture->GetHeight() * 4;
            it = FScaled.erase(it);
        } else {
            ++it;
        }
    FScaled.push_back({key, picture});
    FScaledBytes += bytes;
    while (FScaledBytes > MaxScaledBytes || FScaled.size() > MaxScaledPictures) {
        const TCanvasBitmap& oldest = *FScaled.front().Picture;
        FScaledBytes -= int64_t{oldest.GetWidth()} * oldest.GetHeight() * 4;
        FScaled.pop_front();
    }
    return picture.get();
}

void TImagePainter::Draw(TCanvas& canvas, ICanvasFactory* factory, const std::shared_ptr<const TCanvasBitmap>& bitmap,
                         const TPDFTransformationMatrix& placement, double alpha, TMode mode)
{
    if (!factory || !bitmap) {
        if (bitmap)
            Draw(canvas, *bitmap, placement, alpha, mode);
        return;
    }
    Paint(canvas, placement, [&] {
        const auto aligned = PixelAligned(canvas.GetWorldTransform());
        bool onSide = false;
        const auto sides = aligned ? UprightSides(*aligned, onSide) : std::nullopt;
        // Places far off any canvas (whose sides are at most CanvasMaxBitmapSide) are never
        // kept, so every extent and edge fits the key's integers.
        const auto near = [](double value) { return std::abs(value) <= 4.0 * CanvasMaxBitmapSide; };
        const TCanvasBitmap* scaled = nullptr;
        if (sides && !onSide && near(aligned->a) && near(aligned->d) && near(aligned->e) && near(aligned->f)) {
            const TScaledKey key{bitmap, bitmap.get(), static_cast<int32_t>(sides->first),
                                 static_cast<int32_t>(sides->second),
                                 static_cast<int32_t>(std::min(aligned->e, aligned->e + aligned->a)),
                                 static_cast<int32_t>(std::min(aligned->f, aligned->f + aligned->d)),
                                 mode == TMode::Tiled ? TCanvasInterpolation::Default : Interpolation(mode)};
            if (key.Width != bitmap->GetWidth() || key.Height != bitmap->GetHeight())
                scaled = GetScaled(*factory, bitmap, key);
        }
        if (!scaled) {
            DrawPainted(canvas, *bitmap, alpha, mode);
            return;
        }
        // The kept picture lies unscaled on whole pixels: drawing it is a copy.
        canvas.SetWorldTransform(TPDFTransformationMatrix(scaled->GetWidth(), 0, 0, scaled->GetHeight(),
                                                          std::min(aligned->e, aligned->e + aligned->a),
                                                          std::min(aligned->f, aligned->f + aligned->d)));
        canvas.DrawImage(*scaled, FDestinationPoints, alpha);
    });
}

void TImagePainter::Fill(TCanvas& canvas, const TCanvasBitmap& mask, const TPDFTransformationMatrix& placement,
                         const TCanvasBrush& brush, TMode mode) const
{
    Paint(canvas, placement, [&] {
        // A stencil thinner than a pixel is a rule: it keeps one whole pixel.
        bool onSide = false;
        const auto sides = UprightSides(canvas.GetWorldTransform(), onSide);
        if (sides && (std::abs(sides->first) < 1 || std::abs(sides->second) < 1))
            if (const auto aligned = PixelAligned(canvas.GetWorldTransform()))
                canvas.SetWorldTransform(*aligned);
        canvas.SetInterpolation(Interpolation(mode));
        canvas.FillMask(mask, FDestinationPoints, brush);
    });
}

} // namespace quillan
