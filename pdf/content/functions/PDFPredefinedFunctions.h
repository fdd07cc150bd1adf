#pragma once

#include "PDFFunction.h"

namespace quillan {

// A function fixed by its name rather than read from a dictionary: the outputs are the inputs.
class TPDFCustomPredefinedFunction : public TPDFCustomFunction {
public:
    int GetRangeCount() const override { return static_cast<int>(FRanges.size()); }
    bool NeedCheckEmptyRanges() const override { return false; }
    std::vector<double> PerformTransformation(const std::vector<double>& arguments) override;
    // Nothing to read: a name carries no entries.
    void Read(TPDFDictionary* /*dictionary*/, const std::string& /*data*/) override {}
};

// The name "Identity" (transfer functions, soft-mask transfers).
class TPDFIdentityFunction : public TPDFCustomPredefinedFunction {
public:
    std::string GetTypeName() const override;
};

// The name "Default" (transfer functions of the graphics state).
class TPDFDefaultFunction : public TPDFCustomPredefinedFunction {
public:
    std::string GetTypeName() const override;
};

// Registers the Identity and Default functions.
void PDFRegisterPredefinedFunctionClasses();

} // namespace quillan
