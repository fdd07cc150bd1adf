#pragma once

#include <cstdint>
#include <memory>

namespace quillan {

// Bitmaps larger than this are refused: 2^28 pixels is 1 GiB of pixel data, far beyond any
// page or offscreen group a viewer needs, and it keeps a corrupt size from exhausting memory.
inline constexpr std::int64_t CanvasMaxBitmapPixels = std::int64_t(1) << 28;
// The largest width or height the graphics library accepts for an image surface.
inline constexpr int CanvasMaxBitmapSide = 32767;
// Device coordinates farther out than this are never drawn at (glyph origins, image corners):
// no device is that large, and the drawing library's fixed-point coordinates would wrap.
inline constexpr double CanvasMaxDeviceCoordinate = 1 << 22;

// A colour with straight (not premultiplied) alpha.
struct TCanvasColor {
    std::uint8_t A = 0;
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;

    static constexpr TCanvasColor FromARGB(std::uint32_t argb)
    {
        return {std::uint8_t(argb >> 24), std::uint8_t(argb >> 16), std::uint8_t(argb >> 8), std::uint8_t(argb)};
    }
    constexpr std::uint32_t ToARGB() const
    {
        return (std::uint32_t(A) << 24) | (std::uint32_t(R) << 16) | (std::uint32_t(G) << 8) | std::uint32_t(B);
    }
    friend bool operator==(const TCanvasColor&, const TCanvasColor&) = default;
};

// A 32-bit ARGB image. The pixels are premultiplied by alpha and stored as native-endian 32-bit
// words 0xAARRGGBB, rows of Width words without padding: on a little-endian machine the bytes
// of a pixel are B, G, R, A. A new bitmap is transparent, every byte 0. Its size is fixed for
// its lifetime, so a canvas drawing on it can rely on the pixel memory staying where it is.
class TCanvasBitmap {
public:
    // Raises ECanvasException unless 1 <= width, height <= CanvasMaxBitmapSide and
    // width·height <= CanvasMaxBitmapPixels.
    TCanvasBitmap(int width, int height);
    TCanvasBitmap(const TCanvasBitmap& other);
    TCanvasBitmap& operator=(const TCanvasBitmap&) = delete;
    TCanvasBitmap& operator=(TCanvasBitmap&&) = delete;

    int GetWidth() const { return FWidth; }
    int GetHeight() const { return FHeight; }
    // Bytes from one row to the next.
    int GetStride() const { return FWidth * 4; }
    // The premultiplied pixels of row y (GetStride() bytes); y outside the bitmap raises.
    std::uint8_t* GetScanline(int y);
    const std::uint8_t* GetScanline(int y) const;

    // One pixel with straight alpha; coordinates outside the bitmap raise.
    TCanvasColor GetPixel(int x, int y) const;
    void SetPixel(int x, int y, TCanvasColor color);

private:
    void CheckPosition(int x, int y) const;

    struct TFree {
        void operator()(std::uint32_t* bits) const;
    };

    int FWidth;
    int FHeight;
    std::unique_ptr<std::uint32_t[], TFree> FBits;
};

} // namespace quillan
