#pragma once

#include "PDFCustomColorSpace.h"

namespace quillan {

struct TPDFCIEColor {
    double X = 0;
    double Y = 0;
    double Z = 0;
};

struct TPDFGamma {
    double FDefault = 1.0;
    double FRed = 1.0;
    double FGreen = 1.0;
    double FBlue = 1.0;
};

struct TPDFColorSpaceMatrix {
    double FXA = 1, FYA = 0, FZA = 0;
    double FXB = 0, FYB = 1, FZB = 0;
    double FXC = 0, FYC = 0, FZC = 1;
    bool IsIdentity() const;
};

// CalGray, CalRGB and Lab: [/Family dictionary], converted to sRGB by fixed formulas.
class TPDFCIEBasedColorSpace : public TPDFCustomColorSpace {
public:
    using TPDFCustomColorSpace::Transform;
    bool CanRead(int size) const override { return size == 2; }
    // Reads WhitePoint (required), BlackPoint, then the family's keys.
    void DoRead(TPDFArray* array) override;

    // XYZ to sRGB components 0..1; the matrix depends on whether the white point's Z is
    // below 1.
    static std::vector<double> GetComponents(double whitePointZ, double x, double y, double z);
    // XYZ relative to this space's white point to sRGB components: the sRGB conversion made
    // for the D50 or the D65 white, as GetComponents chooses, after adapting the colour from
    // the space's white to that one (Bradford's transform) when the two differ, so that the
    // space's white is drawn white.
    std::vector<double> GetAdaptedComponents(double x, double y, double z) const;

    TPDFCIEColor FWhitePoint;
    TPDFCIEColor FBlackPoint;

protected:
    virtual void ReadFamily(TPDFDictionary* dictionary) = 0;
};

class TPDFCalGrayColorSpace : public TPDFCIEBasedColorSpace {
public:
    using TPDFCustomColorSpace::Transform;
    TPDFCalGrayColorSpace() { FComponentCount = 1; }
    std::string GetTypeName() const override { return "CalGray"; }
    TPDFColorSpaceTransformationClass GetTransformationClass() const override;
    // Three equal components L* / 100.
    std::vector<double> Transform(const std::vector<double>& components) override;
    TPDFColorSpaceTransformResult Transform(const TPDFImageInfo& info) override;

    double FGammaValue = 1.0;

protected:
    void ReadFamily(TPDFDictionary* dictionary) override;
};

class TPDFCalRGBColorSpace : public TPDFCIEBasedColorSpace {
public:
    using TPDFCustomColorSpace::Transform;
    TPDFCalRGBColorSpace() { FComponentCount = 3; }
    std::string GetTypeName() const override { return "CalRGB"; }
    TPDFColorSpaceTransformationClass GetTransformationClass() const override;
    std::vector<double> Transform(const std::vector<double>& components) override;
    // The samples are painted as DeviceRGB.
    TPDFColorSpaceTransformResult Transform(const TPDFImageInfo& info) override;

    TPDFGamma FGamma;
    TPDFColorSpaceMatrix FMatrix;

protected:
    void ReadFamily(TPDFDictionary* dictionary) override;
};

class TPDFLabColorSpace : public TPDFCIEBasedColorSpace {
public:
    using TPDFCustomColorSpace::Transform;
    TPDFLabColorSpace() { FComponentCount = 3; }
    std::string GetTypeName() const override { return "Lab"; }
    std::vector<TPDFRange> CreateDefaultDecodeArray(int bitsPerComponent) const override;
    std::vector<double> Transform(const std::vector<double>& components) override;
    TPDFColorSpaceTransformResult Transform(const TPDFImageInfo& info) override;

    TPDFRange FRangeA{-100, 100};
    TPDFRange FRangeB{-100, 100};

protected:
    void ReadFamily(TPDFDictionary* dictionary) override;
};

} // namespace quillan
