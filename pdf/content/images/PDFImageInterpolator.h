#pragma once

#include <cstdint>
#include <string>

namespace quillan {

// Linear enlargement of image samples, used to bring an image and its mask to one size.
// Bytes are rounded half to even, so that enlarging (0, 200) to four samples gives 0, 100,
// 200, 200: the last source sample is held rather than extrapolated.
class TPDFImageInterpolator {
public:
    // Enlarges one line of count samples of sampleSize bytes each (sampleStep bytes apart in
    // the source and in the target) to newCount samples. newCount must not be below count.
    static void ResampleLine(const uint8_t* source, int64_t count, int64_t sampleSize, int64_t sourceStep,
                             uint8_t* target, int64_t newCount, int64_t targetStep);
    // Pixels of components bytes, rows packed, enlarged to newWidth × newHeight: first the
    // rows, then the columns. Neither new side may be smaller than the old one.
    static std::string Enlarge(const std::string& pixels, int64_t width, int64_t height, int components,
                               int64_t newWidth, int64_t newHeight);
};

// Enlargement of opacity values (one byte per pixel): runs of cells repeat a value and only
// the cell where a source sample falls between two is blended, so that hard mask edges stay
// hard.
class TPDFOpacityInterpolator {
public:
    static void ResampleLine(const uint8_t* source, int64_t count, int64_t sourceStep, uint8_t* target,
                             int64_t newCount, int64_t targetStep);
    static std::string Enlarge(const std::string& values, int64_t width, int64_t height, int64_t newWidth,
                               int64_t newHeight);
};

// Reduces 8-bit samples by averaging factor × factor boxes (the last row and column of boxes
// may be partial); the new size is ceil(width / factor) × ceil(height / factor).
std::string PDFReduceSamples(const std::string& samples, int64_t width, int64_t height, int components,
                             uint32_t factor);

} // namespace quillan
