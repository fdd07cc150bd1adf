#pragma once

#include "PDFFunction.h"

#include <vector>

namespace quillan {

// Type 2: y = C0 + x^N × (C1 − C0) for one input.
class TPDFExponentialInterpolationFunction : public TPDFCustomFunction {
public:
    int Number() const override { return 2; }
    // One output per C0 value.
    int GetRangeCount() const override { return static_cast<int>(FC0.size()); }
    bool NeedCheckEmptyRanges() const override { return false; }
    std::vector<double> PerformTransformation(const std::vector<double>& arguments) override;
    void Read(TPDFDictionary* dictionary, const std::string& data) override;

    std::vector<double> FC0;
    std::vector<double> FC1;
    double FExponent = 1;

protected:
    bool IsSameData(const TPDFCustomFunction& other) const override;
};

} // namespace quillan
