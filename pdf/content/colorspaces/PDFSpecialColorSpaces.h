#pragma once

#include "PDFCustomColorSpace.h"

namespace quillan {

class TPDFCustomFunction;

// [/ICCBased stream]: the profile is never applied; the alternate paints.
class TPDFICCBasedColorSpace : public TPDFCustomColorSpace {
public:
    using TPDFCustomColorSpace::Transform;
    std::string GetTypeName() const override { return "ICCBased"; }
    bool CanRead(int size) const override { return size == 2; }
    void DoRead(TPDFArray* array) override;
    std::vector<TPDFRange> CreateDefaultDecodeArray(int bitsPerComponent) const override;
    std::vector<double> Transform(const std::vector<double>& components) override;
    TPDFColorSpaceTransformResult Transform(const TPDFImageInfo& info) override;

    std::vector<TPDFRange> FRanges;
};

// [/Indexed base hival lookup].
class TPDFIndexedColorSpace : public TPDFCustomColorSpace {
public:
    using TPDFCustomColorSpace::Transform;
    TPDFIndexedColorSpace() { FComponentCount = 1; }
    std::string GetTypeName() const override { return "Indexed"; }
    bool CanRead(int size) const override { return size == 4; }
    void DoRead(TPDFArray* array) override;
    // The single range 0..2^bpc - 1.
    std::vector<TPDFRange> CreateDefaultDecodeArray(int bitsPerComponent) const override;
    std::vector<double> Transform(const std::vector<double>& components) override;
    TPDFColorSpaceTransformResult Transform(const TPDFImageInfo& info) override;

    // (FMaxIndex + 1) x (base component count) bytes.
    std::string FLookupTable;
    int FMaxIndex = 0;
};

// Separation and DeviceN: a tint transform into the alternate space.
class TPDFSpecialColorSpace : public TPDFCustomColorSpace {
public:
    using TPDFCustomColorSpace::Transform;
    TPDFSpecialColorSpace();
    ~TPDFSpecialColorSpace() override;
    std::vector<double> Transform(const std::vector<double>& components) override;
    TPDFColorSpaceTransformResult Transform(const TPDFImageInfo& info) override;

    TPDFPtr<TPDFCustomFunction> FTintTransform;

protected:
    // Reads the alternate (element 2) and the tint transform (element 3) and checks that the
    // function's outputs match the alternate.
    void ReadAlternateAndTintTransform(TPDFArray* array);
};

// [/Separation name alternate tintTransform].
class TPDFSeparationColorSpace : public TPDFSpecialColorSpace {
public:
    TPDFSeparationColorSpace() { FComponentCount = 1; }
    std::string GetTypeName() const override { return "Separation"; }
    bool CanRead(int size) const override { return size == 4; }
    void DoRead(TPDFArray* array) override;
};

// [/DeviceN names alternate tintTransform attributes?].
class TPDFDeviceNColorSpace : public TPDFSpecialColorSpace {
public:
    std::string GetTypeName() const override { return "DeviceN"; }
    bool CanRead(int size) const override { return size == 4 || size == 5; }
    void DoRead(TPDFArray* array) override;

    std::vector<std::string> FNames;
};

// DeviceN with an attributes dictionary whose Subtype is NChannel.
class TPDFNChannelColorSpace : public TPDFDeviceNColorSpace {
public:
    std::string GetTypeName() const override { return "NChannel"; }
    bool CanRead(int size) const override { return size == 5; }
    void DoRead(TPDFArray* array) override;

    std::vector<TPDFPtr<TPDFSeparationColorSpace>> FColorants;
};

// Pattern, or [/Pattern base]: colours of uncoloured patterns are in the base space.
class TPDFPatternColorSpace : public TPDFCustomColorSpace {
public:
    using TPDFCustomColorSpace::Transform;
    TPDFPatternColorSpace();
    std::string GetTypeName() const override { return "Pattern"; }
    bool CanRead(int) const override { return true; }
    void DoRead(TPDFArray* array) override;
    int GetComponentCount() const override;
    std::vector<TPDFRange> CreateDefaultDecodeArray(int bitsPerComponent) const override;
    std::vector<double> Transform(const std::vector<double>& components) override;
    TPDFColorSpaceTransformResult Transform(const TPDFImageInfo& info) override;
};

} // namespace quillan
