/*
 * Evaluates functions defined by a table of samples. Read checks the grid, encoding and decoding
 * entries and lets a converter unpack the stored bits into FSamples. PerformTransformation then
 * maps each argument to a grid position, blends the surrounding samples through InterpolateLinear
 * and scales the sums into the output ranges. A table that is too large, too short or of an
 * undefined depth leaves FSamples empty, which IsValidData reports and PerformTransformation
 * answers with PDFInvalidValue. Read must come first, because evaluation indexes FEncode, FDecode
 * and FSizes without checking their lengths.
 */
#include "PDFSampledFunction.h"

#include "pdf/common/PDFExceptions.h"

#include <algorithm>
#include <cmath>

namespace quillan {

// Depth 12 goes with the low depths because its samples do not fill whole bytes, so it has to be
// read bit by bit. The caller must test for null, which Read does before converting.
std::unique_ptr<TPDFSampledDataCustomConverter> TPDFSampledDataCustomConverter::Create(int bitsPerSample, int64_t sampleCount)
{
    switch (bitsPerSample) {
    case 1: case 2: case 4: case 12:
        return std::make_unique<TPDFSampledDataLowBitsCountConverter>(bitsPerSample, sampleCount);
    case 8:
        return std::make_unique<TPDFSampledDataSingleByteConverter>(bitsPerSample, sampleCount);
    case 16: case 24: case 32:
        return std::make_unique<TPDFSampledDataHighBitsCountConverter>(bitsPerSample, sampleCount);
    default:
        return nullptr;
    }
}

// Samples follow each other without padding, so one may straddle bytes: at 12 bits the bytes AB CD
// EF (hex) give ABC and DEF.
std::vector<int64_t> TPDFSampledDataLowBitsCountConverter::Convert(const std::string& data) const
{
    if (static_cast<int64_t>(data.size()) < GetRequiredSize())
        return {};
    std::vector<int64_t> samples(static_cast<size_t>(FSampleCount));
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    int64_t bitPosition = 0;
    for (int64_t& sample : samples) {
        int64_t value = 0;
        // The bit position runs on across samples; its upper part selects the byte and its low
        // three bits the place counted from the top. Position 10 is byte 1, shift 5.
        for (int bit = 0; bit < FBitsPerSample; ++bit, ++bitPosition)
            value = (value << 1) | ((bytes[bitPosition >> 3] >> (7 - (bitPosition & 7))) & 1);
        sample = value;
    }
    return samples;
}

std::vector<int64_t> TPDFSampledDataSingleByteConverter::Convert(const std::string& data) const
{
    if (static_cast<int64_t>(data.size()) < FSampleCount)
        return {};
    // The bytes are read as unsigned, so that 0xFF widens to 255 and not to -1. Bytes after the
    // last sample are ignored.
    return std::vector<int64_t>(reinterpret_cast<const uint8_t*>(data.data()),
                                reinterpret_cast<const uint8_t*>(data.data()) + FSampleCount);
}

std::vector<int64_t> TPDFSampledDataHighBitsCountConverter::Convert(const std::string& data) const
{
    if (static_cast<int64_t>(data.size()) < GetRequiredSize())
        return {};
    int width = FBitsPerSample / 8;
    std::vector<int64_t> samples(static_cast<size_t>(FSampleCount));
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    for (int64_t i = 0; i < FSampleCount; ++i) {
        int64_t value = 0;
        // The first byte ends up highest: at 24 bits, 01 02 03 (hex) gives 66051.
        for (int b = 0; b < width; ++b)
            value = (value << 8) | bytes[i * width + b];
        samples[static_cast<size_t>(i)] = value;
    }
    return samples;
}

double TPDFSampledFunction::GetMaxSampleValue(int bitsPerSample)
{
    switch (bitsPerSample) {
    case 1: return 1;
    case 2: return 3;
    case 4: return 15;
    case 12: return 4095;
    case 16: return 65535;
    case 24: return 16777215;
    case 32: return 4294967295.0;
    default: return 255;
    }
}

void TPDFSampledFunction::Read(TPDFDictionary* dictionary, const std::string& data)
{
    TPDFCustomFunction::Read(dictionary, data);

    TPDFBasePtr value;
    if (GetObject("Size", dictionary, value) && value && value->GetObjectType() == otArray) {
        auto* sizes = static_cast<TPDFArray*>(value.Get());
        // Entries that are not integers are left out, which makes the count differ from the number
        // of inputs and fails the check below.
        for (int i = 0; i < sizes->Count(); ++i)
            if (TPDFBase* size = sizes->Elements(i); size && size->GetObjectType() == otInteger)
                FSizes.push_back(size->GetIntegerValue());
    }
    int32_t bits = dictionary->GetInteger("BitsPerSample");
    if (bits == PDFInvalidValue)
        TPDFUtils::Abort();
    FBitsPerSample = bits;
    FIsCubicInterpolation = dictionary->GetInteger("Order", 1) == 3;

    size_t inputs = FDomain.size();
    size_t outputs = FRanges.size();
    // One grid size per input, each at least 1: the interpolation walks the grid with them.
    if (FSizes.size() != inputs || std::any_of(FSizes.begin(), FSizes.end(), [](int32_t size) { return size < 1; }))
        TPDFUtils::Abort();

    if (GetObject("Encode", dictionary, value) && value && value->GetObjectType() == otArray) {
        auto* array = static_cast<TPDFArray*>(value.Get());
        if (array->Count() == static_cast<int>(2 * inputs))
            FEncode = ReadRanges(array, false);
    }
    // Without a usable Encode array, the domain of each input spans its whole grid: size 5 gives 0
    // to 4.
    if (FEncode.empty())
        for (int32_t size : FSizes)
            FEncode.push_back({0, static_cast<double>(size - 1)});
    if (GetObject("Decode", dictionary, value) && value && value->GetObjectType() == otArray) {
        auto* array = static_cast<TPDFArray*>(value.Get());
        if (array->Count() == static_cast<int>(2 * outputs))
            FDecode = ReadRanges(array, false);
    }
    // Without a usable Decode array, samples spread over the output range itself.
    if (FDecode.empty())
        FDecode = FRanges;

    // The table size is checked before anything is allocated for it.
    int64_t count = static_cast<int64_t>(outputs);
    // Testing after each factor keeps the product within 64 bits: the next size multiplies at most
    // MaxSampleCount.
    for (int32_t size : FSizes) {
        count *= size;
        if (count > MaxSampleCount)
            return;
    }
    if (auto converter = TPDFSampledDataCustomConverter::Create(FBitsPerSample, count))
        FSamples = converter->Convert(data);
}

bool TPDFSampledFunction::IsValidData(const std::string& /*data*/) const
{
    // A table that is missing or cut short has nothing to interpolate.
    return !FSamples.empty();
}

// With sizes 2 and 3 and three outputs, the point (1, 2) is grid point 1 + 2 * 2 = 5, whose
// outputs start at sample 15.
int64_t TPDFSampledFunction::GetSampleIndex(const std::vector<int64_t>& point) const
{
    int64_t index = 0;
    int64_t stride = 1;
    for (size_t i = 0; i < point.size(); ++i) {
        index += point[i] * stride;
        stride *= FSizes[i];
    }
    return index * static_cast<int64_t>(FRanges.size());
}

// Each bit of mask picks the lower or upper neighbour along one input, so n inputs blend up to 2^n
// corners. For one input at 2.25, sample 2 weighs 0.75 and sample 3 weighs 0.25.
std::vector<double> TPDFSampledFunction::InterpolateLinear(const std::vector<double>& positions) const
{
    size_t inputs = positions.size();
    size_t outputs = FRanges.size();
    std::vector<int64_t> lower(inputs);
    std::vector<double> fractions(inputs);
    for (size_t i = 0; i < inputs; ++i) {
        double floor = std::floor(positions[i]);
        lower[i] = static_cast<int64_t>(floor);
        fractions[i] = positions[i] - floor;
    }
    std::vector<double> sums(outputs, 0.0);
    std::vector<int64_t> corner(inputs);
    for (uint32_t mask = 0; mask < (uint32_t(1) << inputs); ++mask) {
        double weight = 1;
        for (size_t i = 0; i < inputs && weight != 0; ++i) {
            bool upper = (mask >> i) & 1;
            weight *= upper ? fractions[i] : 1 - fractions[i];
            corner[i] = lower[i] + (upper ? 1 : 0);
        }
        // This also keeps the index inside the table: at the last grid point the fraction is 0, so
        // the corner beyond it has no weight and is not read. The corner may be only partly filled
        // here, as the loop above stops at weight 0.
        if (weight == 0)
            continue;
        int64_t index = GetSampleIndex(corner);
        for (size_t j = 0; j < outputs; ++j)
            sums[j] += weight * static_cast<double>(FSamples[static_cast<size_t>(index) + j]);
    }
    return sums;
}

// With domain 0 to 1, grid size 5 and the default encoding, 0.5 falls on grid point 2. If the
// 8-bit sample there is 51 and Decode is 0 to 1, the result is 0.2.
std::vector<double> TPDFSampledFunction::PerformTransformation(const std::vector<double>& arguments)
{
    size_t outputs = FRanges.size();
    if (arguments.size() != FDomain.size() || FSamples.empty())
        return std::vector<double>(outputs, PDFInvalidValue);

    std::vector<double> positions(arguments.size());
    for (size_t i = 0; i < arguments.size(); ++i) {
        const TPDFRange& domain = FDomain[i];
        const TPDFRange& encode = FEncode[i];
        double x = std::isnan(arguments[i]) ? domain.Min : std::clamp(arguments[i], domain.Min, domain.Max);
        // A domain of zero width would divide by zero, so it maps to the start of the encoding.
        double e = domain.Max == domain.Min ? encode.Min
                                            : encode.Min + (x - domain.Min) * (encode.Max - encode.Min) / (domain.Max - domain.Min);
        // Encode may point outside the grid. The clamp keeps the positions within it, as
        // InterpolateLinear does no bounds check of its own.
        positions[i] = std::isnan(e) ? 0 : std::clamp(e, 0.0, static_cast<double>(FSizes[i] - 1));
    }

    std::vector<double> sums = InterpolateLinear(positions);
    double maxSample = GetMaxSampleValue(FBitsPerSample);
    std::vector<double> results(outputs);
    for (size_t j = 0; j < outputs; ++j) {
        const TPDFRange& decode = FDecode[j];
        double r = decode.Min + sums[j] * (decode.Max - decode.Min) / maxSample;
        results[j] = std::clamp(r, FRanges[j].Min, FRanges[j].Max);
    }
    return results;
}

// The cast needs other to be a sampled function too, so callers must have matched the types.
// Domain and range are not compared here.
bool TPDFSampledFunction::IsSameData(const TPDFCustomFunction& other) const
{
    const auto& sampled = static_cast<const TPDFSampledFunction&>(other);
    return FBitsPerSample == sampled.FBitsPerSample && FIsCubicInterpolation == sampled.FIsCubicInterpolation &&
           FSizes == sampled.FSizes && FSamples == sampled.FSamples && PDFSameRanges(FDecode, sampled.FDecode) &&
           PDFSameRanges(FEncode, sampled.FEncode);
}

} // namespace quillan
