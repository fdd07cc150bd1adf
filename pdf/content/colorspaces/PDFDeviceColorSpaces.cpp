/*
 * Converts colours and images of the three device spaces. A single colour is clamped component by
 * component. An image goes to the transformation object that the concrete class names through
 * GetTransformationClass, so the shared Transform holds no code of a particular family.
 */
#include "PDFDeviceColorSpaces.h"

#include "PDFColorSpaceTransformation.h"

#include <algorithm>
#include <cmath>

namespace quillan {

namespace {

// Each instantiation has the signature of TPDFColorSpaceTransformationClass, so its address can
// serve as the factory pointer.
template <class T>
std::unique_ptr<TPDFCustomColorSpaceTransformation> CreateTransformation(const TPDFImageInfo& info)
{
    return std::make_unique<T>(info);
}

} // namespace

std::vector<double> TPDFCustomDeviceColorSpace::Transform(const std::vector<double>& components)
{
    std::vector<double> result = components;
    for (double& value : result)
        // Not-a-number counts as 0; written so that the comparison also catches it.
        value = value >= 0 ? std::min(value, 1.0) : 0.0;
    return result;
}

TPDFColorSpaceTransformResult TPDFCustomDeviceColorSpace::Transform(const TPDFImageInfo& info)
{
    TPDFColorSpaceTransformationClass transformationClass = GetTransformationClass();
    // The size is checked before the transformation is built from the info; a family without a
    // factory also ends as an invalid result.
    if (!transformationClass || !TPDFCustomColorSpaceTransformation::HasValidSize(info))
        return TPDFColorSpaceTransformResult::Invalid();
    std::unique_ptr<TPDFCustomColorSpaceTransformation> transformation = transformationClass(info);
    return transformation->Transform(info.Data);
}

TPDFColorSpaceTransformationClass TPDFGrayDeviceColorSpace::GetTransformationClass() const
{
    return &CreateTransformation<TPDFGrayColorSpaceTransformation>;
}

TPDFColorSpaceTransformationClass TPDFRGBDeviceColorSpace::GetTransformationClass() const
{
    return &CreateTransformation<TPDFRGBColorSpaceTransformation>;
}

TPDFColorSpaceTransformationClass TPDFCMYKDeviceColorSpace::GetTransformationClass() const
{
    return &CreateTransformation<TPDFCMYKColorSpaceTransformation>;
}

} // namespace quillan
