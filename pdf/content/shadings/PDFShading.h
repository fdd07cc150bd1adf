#pragma once

#include "pdf/content/colorspaces/PDFCustomColorSpace.h"
#include "pdf/content/functions/PDFFunction.h"
#include "pdf/base/PDFColor.h"
#include "pdf/common/PDFTransformationMatrix.h"
#include "pdf/document/PDFObject.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quillan {

class TPDFDocumentRepository;

// A smooth colour transition of the document: the entries every shading type shares, and
// the conversion of its colours for drawing. Read once, read-only afterwards.
class TPDFCustomShading : public TPDFObject {
public:
    // More functions than a colour space has components cannot be meant.
    static constexpr int MaxFunctionCount = TPDFCustomColorSpace::MaxComponentCount;

    // The shading an object stands for: a dictionary, a stream (mesh data) or a reference to
    // either. None for an unknown type, a shading without colour space, and one whose
    // required function is missing or damaged. Never raises for damaged content.
    static TPDFPtr<TPDFCustomShading> Parse(TPDFDocumentRepository* repository, TPDFBase* object);

    std::string GetTypeName() const override { return "ShadingItem"; }
    virtual int GetShadingType() const { return -1; }
    // How many inputs the functions take.
    virtual int GetDomainDimension() const { return 1; }
    virtual bool IsFunctionRequired() const { return true; }

    // The colour for the function inputs (or, without functions, for the components) as
    // opaque 0xFFRRGGBB. Whatever cannot be converted gives black.
    std::uint32_t GetColor(const std::vector<double>& arguments) const;
    // The components of the shading's colour space for the arguments: the functions' outputs
    // in order, or the arguments themselves without functions.
    std::vector<double> TransformFunction(const std::vector<double>& arguments) const;
    // The background as opaque 0xFFRRGGBB; false when there is none.
    bool GetBackground(std::uint32_t& color) const;

    TPDFPtr<TPDFColor> FBackgroundColor;
    TRectF FBoundingBox;
    bool FHasBoundingBox = false;
    TPDFCustomColorSpacePtr FColorSpace;
    std::vector<TPDFCustomFunctionPtr> FFunctions;
    bool FUseAntiAliasing = false;

protected:
    // Reads the shared entries; false when the shading cannot be painted.
    virtual bool ReadShading(TPDFDictionary* dictionary, TPDFStream* stream);
    // The numbers of an array entry; empty when it is missing or holds anything else.
    static std::vector<double> ReadNumbers(TPDFDictionary* dictionary, std::string_view key);
};

using TPDFCustomShadingPtr = TPDFPtr<TPDFCustomShading>;

// Type 1: colours given by a function of two variables over a rectangle of its own space.
class TPDFFunctionBasedShading : public TPDFCustomShading {
public:
    int GetShadingType() const override { return 1; }
    int GetDomainDimension() const override { return 2; }

    // Domain: x0 x1 y0 y1.
    std::array<double, 4> FDomain{0, 1, 0, 1};
    // Maps the domain into shading space.
    TPDFTransformationMatrix FMatrix;

protected:
    bool ReadShading(TPDFDictionary* dictionary, TPDFStream* stream) override;
};

// Axial and radial shadings: colours along a parameter t over Domain, with the Extend flags.
class TPDFGradientShading : public TPDFCustomShading {
public:
    virtual int GetValidCoordinateArraySize() const = 0;

    double FDomainStart = 0;
    double FDomainEnd = 1;
    // The Extend flags: beyond the start and beyond the end.
    bool FExtendX = false;
    bool FExtendY = false;

protected:
    bool ReadShading(TPDFDictionary* dictionary, TPDFStream* stream) override;
    virtual void DoReadCoordinates(const std::vector<double>& coordinates) = 0;
};

// Type 2: colour bands perpendicular to the axis from (x0, y0) to (x1, y1).
class TPDFAxialShading : public TPDFGradientShading {
public:
    int GetShadingType() const override { return 2; }
    int GetValidCoordinateArraySize() const override { return 4; }

    std::array<double, 4> FCoords{};

protected:
    void DoReadCoordinates(const std::vector<double>& coordinates) override;
};

// Type 3: circles from (x0, y0, r0) to (x1, y1, r1).
class TPDFRadialShading : public TPDFGradientShading {
public:
    int GetShadingType() const override { return 3; }
    int GetValidCoordinateArraySize() const override { return 6; }

    // x0 y0 r0 x1 y1 r1; a negative radius is stored as 0.
    std::array<double, 6> FCoords{};

protected:
    void DoReadCoordinates(const std::vector<double>& coordinates) override;
};

// Registers the builders of the Shading and Pattern resource kinds.
void PDFRegisterShadingClasses();

} // namespace quillan
