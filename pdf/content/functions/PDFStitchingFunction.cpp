/*
 * Joins several one-input functions into one by cutting the domain into intervals. Read loads the
 * sub-functions, bounds and encoding pairs and requires that all sub-functions give the same
 * number of outputs. PerformTransformation finds the interval of the input, rescales the input to
 * that interval's encoding and passes it to the one sub-function chosen.
 */
#include "PDFStitchingFunction.h"

#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/common/PDFExceptions.h"

#include <cmath>

namespace quillan {

int TPDFStitchingFunction::GetRangeCount() const
{
    if (!FRanges.empty())
        return static_cast<int>(FRanges.size());
    return FFunctions.empty() ? 0 : FFunctions.front()->GetRangeCount();
}

void TPDFStitchingFunction::Read(TPDFDictionary* dictionary, const std::string& data)
{
    TPDFCustomFunction::Read(dictionary, data);
    // Only one input is defined for stitching; bounds and encoding speak of that one.
    if (FDomain.size() != 1)
        TPDFUtils::Abort();

    TPDFBasePtr value;
    if (!GetObject("Functions", dictionary, value) || !value || value->GetObjectType() != otArray)
        TPDFUtils::Abort();
    auto* functions = static_cast<TPDFArray*>(value.Get());
    if (functions->Count() == 0)
        TPDFUtils::Abort();
    // Order matters: the position of a function in FFunctions is the number of its interval. One
    // that cannot be parsed rejects the whole function.
    for (int i = 0; i < functions->Count(); ++i) {
        TPDFCustomFunctionPtr function = PDFParseNestedFunction(FRepository, functions->Elements(i));
        if (!function)
            TPDFUtils::Abort();
        FFunctions.push_back(function);
    }
    // This has to follow the loop above, since without Range the count comes from the first loaded
    // function.
    int outputs = GetRangeCount();
    for (const TPDFCustomFunctionPtr& function : FFunctions)
        if (function->GetRangeCount() != outputs)
            TPDFUtils::RaiseException("The functions of a stitching function differ in their output count.");

    // Without Bounds the list stays empty and the last function serves the whole domain.
    if (GetObject("Bounds", dictionary, value) && value && value->GetObjectType() == otArray) {
        auto* bounds = static_cast<TPDFArray*>(value.Get());
        for (int i = 0; i < bounds->Count(); ++i) {
            double bound = TPDFUtils::ConvertToDouble(bounds->Elements(i));
            if (!std::isfinite(bound))
                TPDFUtils::Abort();
            FBounds.push_back(bound);
        }
    }
    // The number of pairs is not checked here, because evaluation supplies a default for a missing
    // one.
    if (GetObject("Encode", dictionary, value) && value && value->GetObjectType() == otArray)
        FEncode = ReadRanges(static_cast<TPDFArray*>(value.Get()), false);
}

// With domain 0 to 1, one bound at 0.5 and Encode pairs 0 to 1, the input 0.75 selects function 1
// with low 0.5 and high 1, and passes on 0.5.
std::vector<double> TPDFStitchingFunction::PerformTransformation(const std::vector<double>& arguments)
{
    if (arguments.size() != 1 || FFunctions.empty())
        return arguments;
    double x = arguments[0];
    double low = FDomain[0].Min;
    double high = FDomain[0].Max;
    // Bounds beyond the k − 1 that k sub-functions need would select a function that is not
    // there; they are not looked at.
    size_t selected = FFunctions.size() - 1;
    size_t usableBounds = std::min(FBounds.size(), FFunctions.size() - 1);
    for (size_t i = 0; i < usableBounds; ++i) {
        // The comparison is strict, so an input equal to a bound belongs to the interval that
        // starts there.
        if (x < FBounds[i]) {
            selected = i;
            high = FBounds[i];
            break;
        }
        // The bound just passed becomes the lower end of the next interval; if no later bound
        // stops the loop, high remains the end of the domain.
        low = FBounds[i];
    }
    // A sub-function without its Encode pair maps its interval onto [0 1].
    TPDFRange encode = selected < FEncode.size() ? FEncode[selected] : TPDFRange{0, 1};
    // Equal neighbouring bounds, or a bound at the domain's end, make an interval of zero width,
    // which would divide by zero.
    double t = high == low ? encode.Min : encode.Min + (x - low) * (encode.Max - encode.Min) / (high - low);
    return FFunctions[selected]->CreateTransformedComponents({t});
}

// Sub-functions are compared pairwise in order, after the cheaper comparisons of bounds, encoding
// and count.
bool TPDFStitchingFunction::IsSameData(const TPDFCustomFunction& other) const
{
    const auto& stitching = static_cast<const TPDFStitchingFunction&>(other);
    if (FBounds != stitching.FBounds || !PDFSameRanges(FEncode, stitching.FEncode) || FFunctions.size() != stitching.FFunctions.size())
        return false;
    for (size_t i = 0; i < FFunctions.size(); ++i)
        if (!FFunctions[i]->IsSame(*stitching.FFunctions[i]))
            return false;
    return true;
}

} // namespace quillan
