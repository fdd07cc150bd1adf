/*
 * Registers two function classes by name during static initialisation and defines the
 * transformation that returns its arguments unchanged.
 */
#include "PDFPredefinedFunctions.h"

namespace quillan {

namespace {

// The names select these classes through the document-object registry.
const bool PredefinedFunctionsRegistered = [] {
    PDFRegisterDocumentObjectClass<TPDFIdentityFunction>("Identity");
    PDFRegisterDocumentObjectClass<TPDFDefaultFunction>("Default");
    return true;
}();

} // namespace

std::vector<double> TPDFCustomPredefinedFunction::PerformTransformation(const std::vector<double>& arguments)
{
    // The result has as many values as the input, and none are clamped.
    return arguments;
}

std::string TPDFIdentityFunction::GetTypeName() const
{
    return "Identity";
}

std::string TPDFDefaultFunction::GetTypeName() const
{
    return "Default";
}

} // namespace quillan
