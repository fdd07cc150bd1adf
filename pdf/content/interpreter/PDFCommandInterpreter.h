#pragma once

#include "pdf/base/PDFBase.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/common/PDFGeometry.h"
#include "pdf/common/PDFTransformationMatrix.h"

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillan {

class TPDFDictionary;

class TPDFColor;
class TPDFCommandList;
class TPDFCustomColorSpace;
class TPDFObject;
class TPDFResources;

// The bytes a text-showing operator shows, one per character code byte.
using TPDFBytes = std::vector<uint8_t>;

enum TPDFLineCapStyle : uint8_t {
    lcsButt = 0,
    lcsRound = 1,
    lcsProjectingSquare = 2,
};

enum TPDFLineJoinStyle : uint8_t {
    ljsMiter = 0,
    ljsRound = 1,
    ljsBevel = 2,
};

enum TPDFTextRenderingMode : uint8_t {
    trmFill = 0,
    trmStroke = 1,
    // The same mode under the spelling some callers know it by.
    trdStroke = trmStroke,
    trmFillAndStroke = 2,
    trmInvisible = 3,
    trmFillAndClip = 4,
    trmStrokeAndClip = 5,
    trmFillStrokeAndClip = 6,
    trmClip = 7,
};

enum TPDFRenderingIntent : uint8_t {
    riAbsoluteColorimetric = 0,
    riRelativeColorimetric = 1,
    riSaturation = 2,
    riPerceptual = 3,
};

// A dash pattern: lengths of alternating dashes and gaps, and the distance into the pattern
// at which a line starts. An empty pattern is a solid line.
class TPDFLineStyle : public TPDFReferencedObject {
public:
    std::vector<double> FPattern;
    double FPhase = 0;

    TPDFLineStyle() = default;
    TPDFLineStyle(std::vector<double> pattern, double phase) : FPattern(std::move(pattern)), FPhase(phase) { Normalize(); }
    // From a dash array object and a phase object as a content stream or an ExtGState gives
    // them. A missing array or phase counts as empty or 0; an array that is not an array of
    // numbers, or a phase that is not a number, raises EPDFConvertError.
    TPDFLineStyle(const TPDFBase* array, const TPDFBase* phase)
    {
        if (phase) {
            if (!IsNumber(phase))
                throw EPDFConvertError("Dash phase is not a number");
            FPhase = phase->GetDoubleValue();
        }
        if (array) {
            if (array->GetObjectType() != otArray)
                throw EPDFConvertError("Dash pattern is not an array");
            const auto* elements = static_cast<const TPDFArray*>(array);
            FPattern.reserve(static_cast<size_t>(elements->Count()));
            for (int i = 0; i < elements->Count(); ++i) {
                const TPDFBase* element = elements->Elements(i);
                if (!IsNumber(element))
                    throw EPDFConvertError("Dash pattern element is not a number");
                FPattern.push_back(element->GetDoubleValue());
            }
        }
        Normalize();
    }

    bool IsDashed() const { return !FPattern.empty(); }

private:
    static bool IsNumber(const TPDFBase* object)
    {
        return object && (object->GetObjectType() == otInteger || object->GetObjectType() == otDouble);
    }

    // A pattern that cannot be drawn as dashes (a negative or non-finite length, or nothing
    // but zeros, which would never advance along the line) draws a solid line.
    void Normalize()
    {
        bool anyLength = false;
        for (double length : FPattern) {
            if (!std::isfinite(length) || length < 0) {
                FPattern.clear();
                break;
            }
            anyLength = anyLength || length > 0;
        }
        if (!anyLength)
            FPattern.clear();
        if (!std::isfinite(FPhase))
            FPhase = 0;
    }
};

// What executing commands asks of their consumer: the renderer, the text recogniser, or any
// other reader of page content. Commands call these operations and nothing else. Objects
// handed over by pointer belong to the command; an interpreter that keeps one references it.
class IPDFCommandInterpreter {
public:
    // A nested command list: a compatibility section or marked content.
    virtual void ExecuteCommand(const TPDFCommandList& commands) = 0;
    // An operator no command class knows; its operands were discarded.
    virtual void UnknownCommand(std::string_view name) = 0;
    // BMC or BDC ... EMC: the tag and the properties of BDC (the layer dictionary of /OC), or
    // none for BMC.
    virtual void BeginMarkedContent(std::string_view tag, TPDFDictionary* properties) = 0;
    virtual void EndMarkedContent() = 0;
    // Inside marked content of a hidden layer: nothing is painted, though state changes and
    // text advances still take effect.
    virtual bool GetIsContentHidden() const = 0;

    // Path construction. The two-point Bezier form takes the current point as first control
    // point.
    virtual void AppendPathBezierSegment(TPointF p2, TPointF p3) = 0;
    virtual void AppendPathBezierSegment(TPointF p1, TPointF p2, TPointF p3) = 0;
    virtual void AppendPathLineSegment(TPointF point) = 0;
    virtual void AppendRectangle(float x, float y, float width, float height) = 0;
    virtual void BeginPath(TPointF point) = 0;
    virtual void ClosePath() = 0;

    // Path painting; nonzero false means the even-odd rule.
    virtual void Clip(bool nonzero) = 0;
    virtual void FillPaths(bool nonzero) = 0;
    virtual void StrokePaths() = 0;
    virtual void TransformPaths() = 0;
    virtual void RecreatePaths() = 0;

    // An XObject named by Do, or an inline image. resources are those of the content that
    // names it: a form without resources of its own draws with them.
    virtual void PaintXObject(TPDFObject* xobject, TPDFResources* resources) = 0;
    virtual void DrawShading(TPDFObject* shading) = 0;

    // Colour. A colour space may be none when the content names one that cannot be built.
    virtual void SetColorForNonStrokingOperations(TPDFColor* color) = 0;
    virtual void SetColorForStrokingOperations(TPDFColor* color) = 0;
    virtual void SetColorSpaceForNonStrokingOperations(TPDFCustomColorSpace* space) = 0;
    virtual void SetColorSpaceForStrokingOperations(TPDFCustomColorSpace* space) = 0;

    // Line parameters.
    virtual void SetFlatnessTolerance(double value) = 0;
    virtual void SetLineCapStyle(TPDFLineCapStyle style) = 0;
    virtual void SetLineJoinStyle(TPDFLineJoinStyle style) = 0;
    virtual void SetLineStyle(TPDFLineStyle* style) = 0;
    virtual void SetLineWidth(double value) = 0;
    virtual void SetMiterLimit(double value) = 0;

    // Text.
    virtual void BeginText() = 0;
    virtual void EndText() = 0;
    virtual void SetCharacterSpacing(double value) = 0;
    // The font may be none when the resources hold no font of the name. The resources are
    // those of the content that chose the font (none when a graphics state did).
    virtual void SetTextFont(TPDFObject* font, double size, TPDFResources* resources) = 0;
    virtual void SetTextLeading(double value) = 0;
    // In percent.
    virtual void SetTextHorizontalScaling(double value) = 0;
    // Moves to the start of the next line, offset from the start of the current one.
    virtual void SetTextMatrix(TPointF offset) = 0;
    virtual void SetTextMatrix(const TPDFTransformationMatrix& matrix) = 0;
    virtual void SetTextRenderingMode(TPDFTextRenderingMode mode) = 0;
    virtual void SetTextRise(double value) = 0;
    virtual void SetWordSpacing(double value) = 0;
    virtual void DrawString(const TPDFBytes& bytes) = 0;
    // offsets: the adjustment before each byte, in thousandths of text space, plus one after
    // the last byte.
    virtual void DrawString(const TPDFBytes& bytes, const std::vector<double>& offsets) = 0;
    virtual void MoveToNextLine() = 0;

    // Graphics state.
    virtual void ApplyGraphicsStateParameters(TPDFObject* parameters) = 0;
    virtual void ModifyTransformationMatrix(const TPDFTransformationMatrix& matrix) = 0;
    virtual void SaveState() = 0;
    virtual void RestoreState() = 0;
    virtual void SetRenderingIntent(TPDFRenderingIntent intent) = 0;

protected:
    ~IPDFCommandInterpreter() = default;
};

} // namespace quillan
