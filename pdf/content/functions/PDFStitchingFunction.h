#pragma once

#include "PDFFunction.h"

#include <vector>

namespace quillan {

// Type 3: the domain cut into intervals by Bounds, each served by one sub-function.
class TPDFStitchingFunction : public TPDFCustomFunction {
public:
    int Number() const override { return 3; }
    // The Range count, or the first sub-function's output count without Range.
    int GetRangeCount() const override;
    bool NeedCheckEmptyRanges() const override { return false; }
    std::vector<double> PerformTransformation(const std::vector<double>& arguments) override;
    // A sub-function with another output count raises EPDFException.
    void Read(TPDFDictionary* dictionary, const std::string& data) override;

    std::vector<double> FBounds;
    std::vector<TPDFRange> FEncode;
    std::vector<TPDFCustomFunctionPtr> FFunctions;

protected:
    bool IsSameData(const TPDFCustomFunction& other) const override;
};

} // namespace quillan
