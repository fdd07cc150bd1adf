#include "PDFPredictableStreamFilter.h"

#include "PDFBase.h"
#include "PDFUtils.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace quillan {

namespace {

constexpr uint64_t MulSaturating(uint64_t a, uint64_t b)
{
    uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<uint64_t>::max() : product;
}

// The row geometry of predicted data. Every count is 64-bit and saturating, so hostile
// Columns and Colors values cannot wrap around into a small size.
struct TRowLayout {
    uint64_t BytesPerPixel;
    uint64_t RowSize;
    uint64_t ComponentsPerRow;
};

TRowLayout GetRowLayout(uint32_t colors, uint32_t columns, int32_t bitsPerComponent)
{
    const uint64_t bitsPerPixel = uint64_t{colors} * static_cast<uint64_t>(bitsPerComponent);
    const uint64_t rowBits = MulSaturating(columns, bitsPerPixel);
    return {std::max<uint64_t>(1, bitsPerPixel / 8), rowBits / 8 + (rowBits % 8 != 0),
            MulSaturating(columns, colors)};
}

uint8_t Paeth(int left, int above, int upperLeft)
{
    const int estimate = left + above - upperLeft;
    const int toLeft = std::abs(estimate - left);
    const int toAbove = std::abs(estimate - above);
    const int toUpperLeft = std::abs(estimate - upperLeft);
    if (toLeft <= toAbove && toLeft <= toUpperLeft)
        return static_cast<uint8_t>(left);
    return static_cast<uint8_t>(toAbove <= toUpperLeft ? above : upperLeft);
}

// Undoes one PNG row filter. above is the decoded previous row, or none for the first row
// (which has zeros above it).
void DecodePNGRow(uint8_t filterType, const uint8_t* in, uint8_t* out, size_t count, const uint8_t* above,
                  size_t bytesPerPixel)
{
    auto left = [&](size_t i) -> int { return i >= bytesPerPixel ? out[i - bytesPerPixel] : 0; };
    auto up = [&](size_t i) -> int { return above ? above[i] : 0; };
    auto upperLeft = [&](size_t i) -> int { return above && i >= bytesPerPixel ? above[i - bytesPerPixel] : 0; };
    switch (filterType) {
    case 1:
        for (size_t i = 0; i < count; ++i)
            out[i] = static_cast<uint8_t>(in[i] + left(i));
        break;
    case 2:
        for (size_t i = 0; i < count; ++i)
            out[i] = static_cast<uint8_t>(in[i] + up(i));
        break;
    case 3:
        for (size_t i = 0; i < count; ++i)
            out[i] = static_cast<uint8_t>(in[i] + (left(i) + up(i)) / 2);
        break;
    case 4:
        for (size_t i = 0; i < count; ++i)
            out[i] = static_cast<uint8_t>(in[i] + Paeth(left(i), up(i), upperLeft(i)));
        break;
    default:
        std::copy_n(in, count, out);
        break;
    }
}

// PNG prediction: rows of one filter byte and RowSize data bytes. Predictor values 10 to
// 15 all decode each row by its own filter byte (PNG writers pick the filter per row
// whatever the value says); any other value copies rows without their filter byte.
std::string DecodePNG(std::string_view data, uint8_t predictor, const TRowLayout& layout)
{
    const uint64_t stride = layout.RowSize + 1;
    const uint64_t rowCount = data.size() / stride + (data.size() % stride != 0);
    // A short last row leaves the rest of its output zero; the whole is capped so that a
    // hostile row size cannot drive the allocation.
    const size_t cap = PDFGetMaxFilterOutput();
    const size_t outputSize = static_cast<size_t>(std::min<uint64_t>(MulSaturating(layout.RowSize, rowCount), cap));
    std::string result(outputSize, '\0');
    auto* out = reinterpret_cast<uint8_t*>(result.data());
    const auto* in = reinterpret_cast<const uint8_t*>(data.data());
    const bool byFilterType = predictor >= 10 && predictor <= 15;
    const size_t rowSize = static_cast<size_t>(std::min<uint64_t>(layout.RowSize, cap));
    const size_t bytesPerPixel = static_cast<size_t>(std::min<uint64_t>(layout.BytesPerPixel, cap));

    for (uint64_t row = 0; row < rowCount; ++row) {
        const uint64_t outOffset = row * layout.RowSize;
        if (outOffset >= outputSize)
            break;
        const size_t inOffset = static_cast<size_t>(row * stride);
        const size_t available = std::min<size_t>(rowSize, data.size() - inOffset - 1);
        const size_t count = std::min<size_t>(available, outputSize - outOffset);
        const uint8_t filterType = byFilterType ? in[inOffset] : 0;
        DecodePNGRow(filterType, in + inOffset + 1, out + outOffset, count, row > 0 ? out + outOffset - rowSize : nullptr,
                     bytesPerPixel);
    }
    return result;
}

// TIFF prediction: each component is the difference to the same component of the pixel on
// its left, in the component's own bit width. Rows start at byte boundaries.
void DecodeTIFF(std::string& data, uint32_t colors, int32_t bitsPerComponent, const TRowLayout& layout)
{
    auto* bytes = reinterpret_cast<uint8_t*>(data.data());
    const uint64_t size = data.size();
    for (uint64_t start = 0; start < size; start += layout.RowSize) {
        uint8_t* row = bytes + start;
        const uint64_t rowBytes = std::min(layout.RowSize, size - start);
        if (bitsPerComponent == 8) {
            for (uint64_t i = colors; i < rowBytes; ++i)
                row[i] = static_cast<uint8_t>(row[i] + row[i - colors]);
        } else if (bitsPerComponent == 16) {
            const uint64_t count = std::min(layout.ComponentsPerRow, rowBytes / 2);
            for (uint64_t k = colors; k < count; ++k) {
                const uint64_t i = 2 * k, j = 2 * (k - colors);
                const unsigned value = ((row[i] << 8) | row[i + 1]) + ((row[j] << 8) | row[j + 1]);
                row[i] = static_cast<uint8_t>(value >> 8);
                row[i + 1] = static_cast<uint8_t>(value);
            }
        } else {
            const unsigned bits = static_cast<unsigned>(bitsPerComponent);
            const unsigned mask = (1u << bits) - 1;
            const uint64_t count = std::min(layout.ComponentsPerRow, rowBytes * 8 / bits);
            auto shiftOf = [&](uint64_t k) { return 8 - bits - static_cast<unsigned>((k * bits) % 8); };
            auto get = [&](uint64_t k) { return (row[k * bits / 8] >> shiftOf(k)) & mask; };
            for (uint64_t k = colors; k < count; ++k) {
                const unsigned value = (get(k) + get(k - colors)) & mask;
                uint8_t& target = row[k * bits / 8];
                target = static_cast<uint8_t>((target & ~(mask << shiftOf(k))) | (value << shiftOf(k)));
            }
        }
    }
}

} // namespace

void TPDFPredictableStreamFilter::Initialize(TPDFBase* parameters)
{
    if (TPDFDictionary* dictionary = PDFFilterParametersDictionary(parameters))
        DoInitialize(dictionary);
}

void TPDFPredictableStreamFilter::DoInitialize(TPDFDictionary* dictionary)
{
    FPredictor = static_cast<uint8_t>(dictionary->GetInteger("Predictor", FPredictor));
    FColors = static_cast<uint32_t>(dictionary->GetInteger("Colors", static_cast<int32_t>(FColors)));
    FColumns = static_cast<uint32_t>(dictionary->GetInteger("Columns", static_cast<int32_t>(FColumns)));
    FBitsPerComponent = dictionary->GetInteger("BitsPerComponent", FBitsPerComponent);
    if (FPredictor == 1)
        return;
    // Refused here, before the data is even decompressed: the stream decodes to nothing, as
    // for any other parameters a filter cannot accept.
    if (FBitsPerComponent <= 0 || GetRowLayout(FColors, FColumns, FBitsPerComponent).RowSize > PDFMaxPredictorRowSize)
        TPDFUtils::Abort();
}

void TPDFPredictableStreamFilter::DoDecode(std::string_view data, std::string& result)
{
    PerformDecode(data, result);
    ApplyPredictor(result);
}

void TPDFPredictableStreamFilter::ApplyPredictor(std::string& data) const
{
    if (FPredictor == 1)
        return;
    switch (FBitsPerComponent) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
        break;
    default:
        TPDFUtils::Abort();
    }
    const TRowLayout layout = GetRowLayout(FColors, FColumns, FBitsPerComponent);
    if (layout.RowSize == 0)
        TPDFUtils::Abort();
    if (FPredictor == 2)
        DecodeTIFF(data, FColors, FBitsPerComponent, layout);
    else
        data = DecodePNG(data, FPredictor, layout);
}

} // namespace quillan
