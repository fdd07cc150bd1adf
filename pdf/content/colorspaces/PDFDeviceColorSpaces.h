/*
 * Declares the device colour spaces as thin classes over one shared base. The base supplies
 * reading and both Transform paths, while a concrete class adds its component count, its type name
 * and the factory for its image transformation.
 */
#pragma once

#include "PDFCustomColorSpace.h"

namespace quillan {

// DeviceGray, DeviceRGB and DeviceCMYK: nothing to read, components taken as they are.
class TPDFCustomDeviceColorSpace : public TPDFCustomColorSpace {
public:
    using TPDFCustomColorSpace::Transform;
    // An array of whatever length is accepted because DoRead looks at none of its elements.
    bool CanRead(int) const override { return true; }
    void DoRead(TPDFArray*) override {}
    // Components clamped to 0..1; their number is kept.
    std::vector<double> Transform(const std::vector<double>& components) override;
    TPDFColorSpaceTransformResult Transform(const TPDFImageInfo& info) override;
};

class TPDFGrayDeviceColorSpace : public TPDFCustomDeviceColorSpace {
public:
    // Set on construction, since DoRead leaves the count untouched.
    TPDFGrayDeviceColorSpace() { FComponentCount = 1; }
    std::string GetTypeName() const override { return "DeviceGray"; }
    TPDFColorSpaceTransformationClass GetTransformationClass() const override;
};

class TPDFRGBDeviceColorSpace : public TPDFCustomDeviceColorSpace {
public:
    TPDFRGBDeviceColorSpace() { FComponentCount = 3; }
    std::string GetTypeName() const override { return "DeviceRGB"; }
    TPDFColorSpaceTransformationClass GetTransformationClass() const override;
};

class TPDFCMYKDeviceColorSpace : public TPDFCustomDeviceColorSpace {
public:
    TPDFCMYKDeviceColorSpace() { FComponentCount = 4; }
    std::string GetTypeName() const override { return "DeviceCMYK"; }
    TPDFColorSpaceTransformationClass GetTransformationClass() const override;
};

} // namespace quillan
