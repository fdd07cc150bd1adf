/*
 * Reads and evaluates the function that blends from C0 to C1 by a power of its single input. Read
 * lets the base class take Domain and Range first, because the count of C0 values is checked
 * against FRanges.
 */
#include "PDFExponentialFunction.h"

#include "pdf/common/PDFExceptions.h"

#include <cmath>

namespace quillan {

namespace {

// The numbers of the array under key; the default when the key is missing.
std::vector<double> ReadValues(const TPDFCustomFunction& function, TPDFDictionary* dictionary, const char* key, std::vector<double> defaultValues)
{
    TPDFBasePtr value;
    if (!function.GetObject(key, dictionary, value) || !value)
        return defaultValues;
    // A missing entry falls back to the default, but one of the wrong type makes the whole
    // function fail.
    if (value->GetObjectType() != otArray)
        TPDFUtils::Abort();
    auto* array = static_cast<TPDFArray*>(value.Get());
    std::vector<double> values;
    for (int i = 0; i < array->Count(); ++i) {
        double number = TPDFUtils::ConvertToDouble(array->Elements(i));
        if (number == PDFInvalidValue || !std::isfinite(number))
            TPDFUtils::Abort();
        values.push_back(number);
    }
    return values;
}

} // namespace

void TPDFExponentialInterpolationFunction::Read(TPDFDictionary* dictionary, const std::string& data)
{
    TPDFCustomFunction::Read(dictionary, data);
    FC0 = ReadValues(*this, dictionary, "C0", {0});
    FC1 = ReadValues(*this, dictionary, "C1", {1});
    double exponent = dictionary->GetDouble("N");
    if (exponent == PDFInvalidValue || !std::isfinite(exponent) || std::trunc(exponent) == PDFInvalidValue)
        TPDFUtils::Abort();
    FExponent = exponent;
    // Range may be missing here; when present it needs one pair per output.
    if (!FRanges.empty() && FC0.size() != FRanges.size())
        TPDFUtils::Abort();
    // The defaults hold one value each, so a C1 of three numbers without a C0 is refused.
    if (FC0.size() != FC1.size() || FC0.empty() || FC0.size() > static_cast<size_t>(MaxOutputCount))
        TPDFUtils::Abort();
}

std::vector<double> TPDFExponentialInterpolationFunction::PerformTransformation(const std::vector<double>& arguments)
{
    if (arguments.size() != 1)
        return arguments;
    double power = std::pow(arguments[0], FExponent);
    std::vector<double> results(FC0.size());
    // With C0 {0, 1}, C1 {1, 0.5}, N 2 and input 0.5 the power is 0.25 and the results are 0.25
    // and 0.875.
    for (size_t j = 0; j < FC0.size(); ++j)
        results[j] = FC0[j] + power * (FC1[j] - FC0[j]);
    return results;
}

bool TPDFExponentialInterpolationFunction::IsSameData(const TPDFCustomFunction& other) const
{
    // The cast holds because IsSame compares the dynamic types before calling this.
    const auto& exponential = static_cast<const TPDFExponentialInterpolationFunction&>(other);
    return FC0 == exponential.FC0 && FC1 == exponential.FC1 && FExponent == exponential.FExponent;
}

} // namespace quillan
