#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillan {

// What the start of a JPEG stream declares, read without decoding any pixels.
struct TPDFJpegHeader {
    uint32_t Width = 0;
    uint32_t Height = 0;
    // Colour components in the frame: 1 (grey), 3 (YCbCr or RGB) or 4 (YCCK or CMYK);
    // other counts are passed through untouched.
    int32_t Components = 0;
    bool Progressive = false;
    // An Adobe APP14 marker was present. Writers that put it there (Photoshop and its
    // followers) store four-component data with every sample inverted.
    bool AdobeMarker = false;
    // The marker's transform flag (0: none, 1: YCbCr, 2: YCCK); -1 without the marker.
    int32_t AdobeTransform = -1;
};

// How to decode.
struct TPDFJpegDecodeOptions {
    // Whether the colour transform (YCbCr to RGB, YCCK to CMYK) is applied: -1 lets the
    // data decide (the Adobe marker, else three components are YCbCr and four are CMYK),
    // 0 forbids it, 1 forces it. Grey data ignore it.
    int32_t ColorTransform = -1;
    // The size the image will be shown at, in pixels; 0 for the full size. The decoder
    // reduces by 1/2, 1/4 or 1/8 while decoding as long as the result still covers both
    // target dimensions, so a photo drawn small is never decoded whole.
    uint32_t TargetWidth = 0;
    uint32_t TargetHeight = 0;
    // Four-component output with "0 means no ink": data written with the Adobe marker are
    // inverted back. When false, four-component samples are delivered as stored and the
    // caller inverts them when TPDFJpegImage::AdobeMarker says so.
    bool NormalizeCMYK = true;
};

// Decoded pixels: Height rows of Stride bytes, top to bottom; each pixel Components 8-bit
// samples in the JPEG's own component order after the colour transform (grey; R G B;
// C M Y K). Rows past the end of truncated data hold what the decoder made of the missing
// data (usually flat grey), never uninitialised memory.
struct TPDFJpegImage {
    uint32_t Width = 0;
    uint32_t Height = 0;
    int32_t Components = 0;
    size_t Stride = 0;
    std::string Pixels;
    // The reduction used: 1, 2, 4 or 8.
    uint32_t ScaleDenominator = 1;
    bool AdobeMarker = false;
    // Four-component samples were inverted to undo the Adobe convention.
    bool CMYKInverted = false;
    // The data ended early or were damaged after the header: the rows from RowsDecoded on
    // are blank, and earlier rows may show grey where data were missing.
    bool Incomplete = false;
    // Rows that came out of the decoder (all of them unless a fatal error stopped it).
    uint32_t RowsDecoded = 0;
};

// JPEG (DCT) decoding from memory. Never throws, never ends the process: libjpeg's fatal
// errors are turned into a false result or an incomplete image, its warnings (premature end
// of data, corrupt entropy data) are counted and decoding goes on.
class TPDFJpegDecoder {
public:
    // Declared pixel counts above this are refused before anything is allocated.
    static constexpr uint64_t MaxPixelCount = uint64_t{1} << 28;
    // The memory libjpeg may take for itself (a progressive image keeps all its
    // coefficients).
    static constexpr long MaxDecoderMemory = 1L << 30;
    // Progressive data with more scans than this are cut there: each scan re-walks the
    // whole image, so a stream of tiny scans would take very long.
    static constexpr int MaxScanCount = 1000;

    // Reads the header only; false when the data do not start a readable JPEG stream.
    static bool ReadHeader(std::string_view data, TPDFJpegHeader& header);

    // Decodes the image. False when nothing could be decoded (not JPEG, damaged header,
    // declared size too large); true with Incomplete set when only part of it could.
    static bool Decode(std::string_view data, const TPDFJpegDecodeOptions& options, TPDFJpegImage& image);

    // The reduction (1, 2, 4 or 8) that keeps an image of width × height at or above the
    // target size; 1 when a target dimension is 0.
    static uint32_t ChooseScaleDenominator(uint32_t width, uint32_t height, uint32_t targetWidth,
                                           uint32_t targetHeight);
};

} // namespace quillan
