#pragma once

#include "PDFCommandInterpreter.h"
#include "pdf/content/colorspaces/PDFCustomColorSpace.h"
#include "PDFTransfer.h"
#include "pdf/base/PDFColor.h"
#include "pdf/document/PDFObject.h"
#include "pdf/document/PDFResources.h"

#include <cstdint>
#include <string_view>

namespace quillan {

enum TPDFBlendMode : uint8_t {
    bmNormal,
    bmCompatible,
    bmMultiply,
    bmScreen,
    bmOverlay,
    bmDarken,
    bmLighten,
    bmColorDodge,
    bmColorBurn,
    bmHardLight,
    bmSoftLight,
    bmDifference,
    bmExclusion,
    bmHue,
    bmSaturation,
    bmColor,
    bmLuminosity,
};

// The blend mode of the name; an unknown name gives bmNormal.
TPDFBlendMode PDFGetBlendMode(std::string_view name);

// The line, transparency and rendering parameters of a graphics state. An ExtGState resource
// is read into one of these, and FAssignedValues remembers which entries it held, so that gs
// changes only those.
class TPDFGraphicsStateParameters : public TPDFObject {
public:
    enum TAssignedValue : uint8_t {
        gspFlatnessTolerance,
        gspFont,
        gspFontSize,
        gspLineCapStyle,
        gspLineJoinStyle,
        gspLineStyle,
        gspLineWidth,
        gspMiterLimit,
        gspNonStrokingColorAlpha,
        gspRenderingIntent,
        gspSoftMask,
        gspSmoothnessTolerance,
        gspStrokingColorAlpha,
        gspTextKnockout,
        gspBlendMode,
        gspTransfer,
    };

    // A set of TAssignedValue, one bit each.
    class TAssignedValues {
    public:
        bool Contains(TAssignedValue value) const { return (FBits >> value) & 1u; }
        void Include(TAssignedValue value) { FBits |= 1u << value; }
        bool IsEmpty() const { return FBits == 0; }

    private:
        uint32_t FBits = 0;
    };

    TPDFGraphicsStateParameters() = default;
    // A copy of every value (FAssignedValues included) with its own reference count.
    TPDFGraphicsStateParameters(const TPDFGraphicsStateParameters& other);
    TPDFGraphicsStateParameters& operator=(const TPDFGraphicsStateParameters& other);

    std::string GetTypeName() const override { return "ExtGState"; }
    // Reads the ExtGState dictionary. Entries of the wrong kind are skipped as if absent.
    void ReadProperties(TPDFReaderDictionary* dictionary) override;

    double FFlatnessTolerance = 1.0;
    TPDFObjectPtr FFont;
    double FFontSize = 0;
    TPDFLineCapStyle FLineCapStyle = lcsButt;
    TPDFLineJoinStyle FLineJoinStyle = ljsMiter;
    // None for a solid line.
    TPDFPtr<TPDFLineStyle> FLineStyle;
    double FLineWidth = 1.0;
    double FMiterLimit = 10.0;
    double FNonStrokingColorAlpha = 1.0;
    double FStrokingColorAlpha = 1.0;
    TPDFRenderingIntent FRenderingIntent = riRelativeColorimetric;
    // The soft-mask dictionary as the file gives it; none for "None". Its drawing belongs to
    // the renderer.
    TPDFBasePtr FSoftMask;
    // The CTM when the soft mask was set: its group is drawn in that space, not in whatever
    // space the masked paint is later drawn in.
    TPDFTransformationMatrix FSoftMaskMatrix;
    // None when colours reach the device unchanged.
    TPDFTransferPtr FTransfer;
    double FSmoothnessTolerance = 0;
    bool FTextKnockout = true;
    TPDFBlendMode FBlendMode = bmNormal;
    TAssignedValues FAssignedValues;
};

using TPDFGraphicsStateParametersPtr = TPDFPtr<TPDFGraphicsStateParameters>;

// The text parameters of a graphics state, and the text matrices of the text object being
// shown.
class TPDFTextState {
public:
    double FCharacterSpacing = 0;
    double FWordSpacing = 0;
    // In percent, as Tz gives it.
    double FHorizontalScaling = 100;
    double FLeading = 0;
    TPDFObjectPtr FFont;
    double FFontSize = 0;
    // The resources of the content that selected the font: a Type 3 font without resources
    // of its own runs its glyph procedures with them.
    TPDFResourcesPtr FFontResources;
    TPDFTextRenderingMode FRenderingMode = trmFill;
    double FRise = 0;
    bool FKnockout = true;
    TPDFTransformationMatrix FTextMatrix;
    TPDFTransformationMatrix FTextLineMatrix;

    double GetAbsoluteFontSize() const { return std::fabs(FFontSize); }
    double GetAbsoluteHorizontalScaling() const { return std::fabs(FHorizontalScaling); }
    double GetFontSizeFactor() const { return GetAbsoluteFontSize() / 1000; }
    // Text space to user space for the glyph origin: the size, scaling and rise applied
    // before the text matrix. Only its translation is used.
    TPDFTransformationMatrix CreateTextRenderingMatrix() const;
};

// One entry of the graphics state: what q saves and Q restores.
class TPDFGraphicsState {
public:
    TPDFGraphicsState();
    // A copy that owns its own parameters; colours and colour spaces are shared, since they
    // are never changed in place.
    TPDFGraphicsState(const TPDFGraphicsState& other);
    TPDFGraphicsState& operator=(const TPDFGraphicsState& other);

    TPDFTransformationMatrix FTransformMatrix;
    TPDFTransformationMatrix FDeviceTransformMatrix;
    TPDFPtr<TPDFColor> FStrokingColor;
    TPDFPtr<TPDFColor> FNonStrokingColor;
    TPDFCustomColorSpacePtr FStrokingColorSpace;
    TPDFCustomColorSpacePtr FNonStrokingColorSpace;
    TPDFGraphicsStateParametersPtr FParameters;
    TPDFTextState FTextState;
};

// Registers the builder of ExtGState resources.
void PDFRegisterGraphicsStateClasses();

} // namespace quillan
