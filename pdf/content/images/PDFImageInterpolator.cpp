/*
 * Resizes 8-bit samples in memory. Both enlargers work in two passes, widening the rows into one
 * buffer and then stretching that buffer downwards, and a pass whose size does not change is
 * skipped. Pixels are blended linearly between neighbours, while opacity values are repeated in
 * runs with at most one blended cell at a boundary. Reduction is handed to TPDFSampleReducer. The
 * enlargers do not check buffer lengths, so the input must hold every sample its dimensions
 * promise.
 */
#include "PDFImageInterpolator.h"

#include "PDFSampleReducer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quillan {

namespace {

// Relies on the default floating-point rounding mode: 2.5 gives 2 and 3.5 gives 4. Callers pass
// blends of two bytes, which stay within 0 to 255.
uint8_t RoundHalfEven(double value)
{
    return static_cast<uint8_t>(std::nearbyint(value));
}

} // namespace

void TPDFImageInterpolator::ResampleLine(const uint8_t* source, int64_t count, int64_t sampleSize, int64_t sourceStep,
                                         uint8_t* target, int64_t newCount, int64_t targetStep)
{
    if (count <= 0 || newCount <= 0)
        return;
    // A single sample has no neighbour to blend with, and the general loop would read one past it,
    // so it is simply repeated.
    if (count == 1) {
        for (int64_t v = 0; v < newCount; ++v)
            for (int64_t k = 0; k < sampleSize; ++k)
                target[v * targetStep + k] = source[k];
        return;
    }
    // Source samples per output sample, at most 1 when enlarging. For (0, 90) to three samples it
    // is 2/3: output 1 lies at 0.667 and gives 60, output 2 lies at 1.333, past the last source
    // sample, and gives 90.
    const double factor = static_cast<double>(count) / static_cast<double>(newCount);
    int64_t index = 0;
    const uint8_t* previous = source;
    const uint8_t* next = source + sourceStep;
    double position = 0;
    for (int64_t v = 0; v < newCount; ++v) {
        double ratio = static_cast<double>(v) * factor - position;
        while (ratio >= 1) {
            ++index;
            position += 1;
            ratio -= 1;
            previous = next;
            // At the last sample next stays put, so both neighbours are equal: the value is held
            // and nothing beyond the line is read.
            if (index + 1 < count)
                next = source + (index + 1) * sourceStep;
        }
        for (int64_t k = 0; k < sampleSize; ++k)
            target[v * targetStep + k] = RoundHalfEven(previous[k] + ratio * (next[k] - previous[k]));
    }
}

std::string TPDFImageInterpolator::Enlarge(const std::string& pixels, int64_t width, int64_t height, int components,
                                           int64_t newWidth, int64_t newHeight)
{
    const auto* source = reinterpret_cast<const uint8_t*>(pixels.data());
    std::string wide;
    if (newWidth != width) {
        wide.resize(static_cast<size_t>(newWidth * height * components));
        auto* out = reinterpret_cast<uint8_t*>(wide.data());
        for (int64_t y = 0; y < height; ++y)
            ResampleLine(source + y * width * components, width, components, components,
                         out + y * newWidth * components, newWidth, components);
        source = reinterpret_cast<const uint8_t*>(wide.data());
    } else {
        wide = pixels;
        source = reinterpret_cast<const uint8_t*>(wide.data());
    }
    if (newHeight == height)
        return wide;
    // Enlarging 2 × 2 pixels of three components to 4 × 4 makes rows of 12 bytes here: 24 bytes in
    // wide and 48 in tall.
    const int64_t rowSize = newWidth * components;
    std::string tall(static_cast<size_t>(rowSize * newHeight), '\0');
    // Whole rows are interpolated at once: a row is one sample of rowSize bytes.
    ResampleLine(source, height, rowSize, rowSize, reinterpret_cast<uint8_t*>(tall.data()), newHeight, rowSize);
    return tall;
}

void TPDFOpacityInterpolator::ResampleLine(const uint8_t* source, int64_t count, int64_t sourceStep, uint8_t* target,
                                           int64_t newCount, int64_t targetStep)
{
    if (count <= 0 || newCount <= 0)
        return;
    // Output cells per source sample, the inverse of the pixel version's factor. For (0, 255) to
    // three cells it is 1.5: cell 0 is 0, cell 1 is blended to 128 and cell 2 is 255. To four
    // cells it is 2, the boundary falls between cells, and the result is 0, 0, 255, 255.
    const double factor = static_cast<double>(newCount) / static_cast<double>(count);
    uint8_t previous = source[0];
    int64_t output = 0;
    for (int64_t k = 1; k < count; ++k) {
        const uint8_t next = source[k * sourceStep];
        const double exact = static_cast<double>(k) * factor;
        const int64_t p = std::min<int64_t>(static_cast<int64_t>(exact), newCount);
        for (; output < p; ++output)
            target[output * targetStep] = previous;
        const double fraction = exact - static_cast<double>(p);
        if (fraction != 0 && p < newCount) {
            target[p * targetStep] = RoundHalfEven(previous + fraction * (next - previous));
            output = p + 1;
        }
        previous = next;
    }
    // The last source value has no boundary after it and fills the remaining cells.
    for (; output < newCount; ++output)
        target[output * targetStep] = previous;
}

std::string TPDFOpacityInterpolator::Enlarge(const std::string& values, int64_t width, int64_t height, int64_t newWidth,
                                             int64_t newHeight)
{
    std::string wide = values;
    if (newWidth != width) {
        wide.assign(static_cast<size_t>(newWidth * height), '\0');
        for (int64_t y = 0; y < height; ++y)
            ResampleLine(reinterpret_cast<const uint8_t*>(values.data()) + y * width, width, 1,
                         reinterpret_cast<uint8_t*>(wide.data()) + y * newWidth, newWidth, 1);
    }
    if (newHeight == height)
        return wide;
    std::string tall(static_cast<size_t>(newWidth * newHeight), '\0');
    // Columns are stretched one at a time: stepping by newWidth moves one row down in both
    // buffers.
    for (int64_t x = 0; x < newWidth; ++x)
        ResampleLine(reinterpret_cast<const uint8_t*>(wide.data()) + x, height, newWidth,
                     reinterpret_cast<uint8_t*>(tall.data()) + x, newHeight, newWidth);
    return tall;
}

std::string PDFReduceSamples(const std::string& samples, int64_t width, int64_t height, int components,
                             uint32_t factor)
{
    // Without a real reduction or any samples the input comes back unchanged, whatever its length.
    if (factor <= 1 || width <= 0 || height <= 0 || components <= 0)
        return samples;
    TPDFSampleReducer reducer(width, height, components, 8, factor);
    reducer.Write(reinterpret_cast<const uint8_t*>(samples.data()),
                  std::min(samples.size(), static_cast<size_t>(width * height * components)));
    // Input shorter than the dimensions call for is completed with zeros, so the result has its
    // full size: 5 × 3 samples at factor 2 give 3 × 2.
    reducer.FillMissingRows();
    return reducer.TakeResult();
}

} // namespace quillan
