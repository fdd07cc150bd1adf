#include "PDFPredefinedFunctions.h"

namespace quillan {

namespace {

// The names select these classes through the document-object registry.

} // namespace

std::vector<double> TPDFCustomPredefinedFunction::PerformTransformation(const std::vector<double>& arguments)
{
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

void PDFRegisterPredefinedFunctionClasses()
{
    PDFRegisterDocumentObjectClass<TPDFIdentityFunction>("Identity");
    PDFRegisterDocumentObjectClass<TPDFDefaultFunction>("Default");
}

} // namespace quillan
