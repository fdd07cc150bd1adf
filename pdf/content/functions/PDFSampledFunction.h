#pragma once

#include "PDFFunction.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillan {

// Turns the packed sample bytes of a sampled function into sample values.
class TPDFSampledDataCustomConverter {
public:
    TPDFSampledDataCustomConverter(int bitsPerSample, int64_t sampleCount) : FBitsPerSample(bitsPerSample), FSampleCount(sampleCount) {}
    virtual ~TPDFSampledDataCustomConverter() = default;

    // FSampleCount values; empty when the data is too short to hold them.
    virtual std::vector<int64_t> Convert(const std::string& data) const = 0;
    // The bytes needed for FSampleCount samples.
    int64_t GetRequiredSize() const { return (FSampleCount * FBitsPerSample + 7) / 8; }

    // The converter for a depth, none for a depth the format does not define.
    static std::unique_ptr<TPDFSampledDataCustomConverter> Create(int bitsPerSample, int64_t sampleCount);

    int FBitsPerSample;
    int64_t FSampleCount;
};

// 1, 2 and 4 bits (and 12): bit fields from the most significant end of each byte onwards.
class TPDFSampledDataLowBitsCountConverter : public TPDFSampledDataCustomConverter {
public:
    using TPDFSampledDataCustomConverter::TPDFSampledDataCustomConverter;
    std::vector<int64_t> Convert(const std::string& data) const override;
};

class TPDFSampledDataSingleByteConverter : public TPDFSampledDataCustomConverter {
public:
    using TPDFSampledDataCustomConverter::TPDFSampledDataCustomConverter;
    std::vector<int64_t> Convert(const std::string& data) const override;
};

// 16, 24 and 32 bits: big-endian unsigned integers of 2, 3 or 4 bytes.
class TPDFSampledDataHighBitsCountConverter : public TPDFSampledDataCustomConverter {
public:
    using TPDFSampledDataCustomConverter::TPDFSampledDataCustomConverter;
    std::vector<int64_t> Convert(const std::string& data) const override;
};

// Type 0: a table of samples over a grid of the inputs, interpolated between grid points.
class TPDFSampledFunction : public TPDFCustomFunction {
public:
    // At most this many samples (grid points × outputs) are read.
    static constexpr int64_t MaxSampleCount = int64_t(1) << 24;

    int Number() const override { return 0; }
    bool IsValidData(const std::string& data) const override;
    std::vector<double> PerformTransformation(const std::vector<double>& arguments) override;
    void Read(TPDFDictionary* dictionary, const std::string& data) override;

    // The largest value of a sample of the given depth.
    static double GetMaxSampleValue(int bitsPerSample);

    int FBitsPerSample = 0;
    std::vector<TPDFRange> FDecode;
    std::vector<TPDFRange> FEncode;
    // Order 3 asks for cubic spline interpolation; it is kept, and evaluation stays
    // multilinear, which the format allows a reader to use instead.
    bool FIsCubicInterpolation = false;
    std::vector<int64_t> FSamples;
    std::vector<int32_t> FSizes;

protected:
    bool IsSameData(const TPDFCustomFunction& other) const override;

private:
    // The sample index of the grid point, the first input varying fastest.
    int64_t GetSampleIndex(const std::vector<int64_t>& point) const;
    // The weighted sum of the samples around the position, for each output.
    std::vector<double> InterpolateLinear(const std::vector<double>& positions) const;
};

} // namespace quillan
