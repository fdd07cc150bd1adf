#include "PDFPredictableStreamFilter.h"

#include "PDFBase.h"
#include "PDFUtils.h"
#include "pdf/common/PDFExceptions.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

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

// TIFF prediction of one row: each component is the difference to the same component of
// the pixel on its left, in the component's own bit width. Rows start at byte boundaries.
void DecodeTIFFRow(uint8_t* row, uint64_t rowBytes, uint32_t colors, int32_t bitsPerComponent,
                   const TRowLayout& layout)
{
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

// Undoes the prediction as the decompressed bytes arrive, one row at a time, and hands the
// rows on. PNG rows are one filter byte and RowSize data bytes; predictor values 10 to 15
// all decode each row by its own filter byte (PNG writers pick the filter per row whatever
// the value says), any other value copies rows without their filter byte. A short last row
// leaves the rest of its PNG output zero; the PNG output is capped so that a hostile row
// size cannot drive it.
class TPredictionSink final : public IPDFByteSink {
public:
    TPredictionSink(IPDFByteSink& target, uint8_t predictor, uint32_t colors, int32_t bitsPerComponent,
                    const TRowLayout& layout)
        : FTarget(target), FPredictor(predictor), FColors(colors), FBitsPerComponent(bitsPerComponent),
          FLayout(layout), FRowSize(static_cast<size_t>(layout.RowSize)),
          FInputRowSize(FRowSize + (predictor == 2 ? 0 : 1)), FRow(FInputRowSize), FDecoded(FRowSize),
          FAbove(FRowSize), FCap(PDFGetMaxFilterOutput())
    {
    }

    bool Write(const uint8_t* bytes, size_t count) override
    {
        while (count > 0 && !FStopped) {
            const size_t take = std::min(count, FInputRowSize - FFill);
            std::copy_n(bytes, take, FRow.data() + FFill);
            FFill += take;
            bytes += take;
            count -= take;
            if (FFill == FInputRowSize)
                FinishRow();
        }
        return !FStopped;
    }

    // The last row, when the data end inside it.
    void Finish()
    {
        if (FFill > 0 && !FStopped)
            FinishRow();
    }

private:
    void FinishRow()
    {
        const size_t filled = FFill;
        FFill = 0;
        if (FPredictor == 2) {
            DecodeTIFFRow(FRow.data(), filled, FColors, FBitsPerComponent, FLayout);
            FStopped = !FTarget.Write(FRow.data(), filled);
            return;
        }
        const size_t count = filled - 1;
        const uint8_t filterType = FPredictor >= 10 && FPredictor <= 15 ? FRow[0] : 0;
        DecodePNGRow(filterType, FRow.data() + 1, FDecoded.data(), count, FHaveAbove ? FAbove.data() : nullptr,
                     static_cast<size_t>(FLayout.BytesPerPixel));
        std::fill(FDecoded.begin() + static_cast<std::ptrdiff_t>(count), FDecoded.end(), uint8_t{0});
        const size_t allowed = std::min(FRowSize, FCap - FEmitted);
        FEmitted += allowed;
        FStopped = !FTarget.Write(FDecoded.data(), allowed) || FEmitted >= FCap;
        FDecoded.swap(FAbove);
        FHaveAbove = true;
    }

    IPDFByteSink& FTarget;
    const uint8_t FPredictor;
    const uint32_t FColors;
    const int32_t FBitsPerComponent;
    const TRowLayout FLayout;
    const size_t FRowSize;
    const size_t FInputRowSize;
    std::vector<uint8_t> FRow;
    std::vector<uint8_t> FDecoded;
    std::vector<uint8_t> FAbove;
    const size_t FCap;
    size_t FFill = 0;
    size_t FEmitted = 0;
    bool FHaveAbove = false;
    bool FStopped = false;
};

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
    // Decompressing filters typically expand three to five times; starting near that saves
    // most reallocations (reserving touches no memory), and appending grows without zeroing.
    constexpr size_t InitialExpansion = 4;
    constexpr size_t MinimumOutput = 16 * 1024;
    const size_t cap = PDFGetMaxFilterOutput();
    const size_t initial = data.size() > cap / InitialExpansion ? cap : std::max(MinimumOutput, data.size() * InitialExpansion);
    result.clear();
    if (result.capacity() < initial)
        result.reserve(initial);
    TPDFStringByteSink sink(result);
    Predict(data, sink);
}

void TPDFPredictableStreamFilter::DecodeTo(std::string_view data, IPDFByteSink& sink, size_t /*expectedSize*/)
{
    try {
        Predict(data, sink);
    } catch (const EPDFAbortException&) {
    }
}

void TPDFPredictableStreamFilter::PerformDecodeTo(std::string_view data, IPDFByteSink& sink)
{
    std::string result;
    PerformDecode(data, result);
    if (!result.empty())
        sink.Write(reinterpret_cast<const uint8_t*>(result.data()), result.size());
}

void TPDFPredictableStreamFilter::Predict(std::string_view data, IPDFByteSink& sink)
{
    if (FPredictor == 1) {
        PerformDecodeTo(data, sink);
        return;
    }
    // Parameters that cannot be predicted are refused before anything is handed on.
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
    TPredictionSink prediction(sink, FPredictor, FColors, FBitsPerComponent, layout);
    PerformDecodeTo(data, prediction);
    prediction.Finish();
}

} // namespace quillan
