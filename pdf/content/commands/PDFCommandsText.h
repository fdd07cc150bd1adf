#pragma once

#include "PDFCommand.h"
#include "PDFContentOperators.h"
#include "pdf/document/PDFObject.h"
#include "pdf/document/PDFResources.h"

namespace quillan {

// Text objects, text state and text showing operators.

// Tr mode
class TPDFSetTextRenderingModeCommand : public TPDFCustomCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFSetTextRenderingModeCommand)
    // An integer outside the modes counts as fill, as any other unusable operand does.
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    void Execute(IPDFCommandInterpreter& interpreter) override;
    void Write(std::string& stream, TPDFResources* resources) const override;

    TPDFTextRenderingMode FMode = trmFill;
};

// Tf font size
class TPDFSetTextFontCommand : public TPDFCustomCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFSetTextFontCommand)
    // Looks the font up in the resources; a name they do not hold leaves no font.
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    void Execute(IPDFCommandInterpreter& interpreter) override;
    // The font is written under its name in the resources given, else under the name it was
    // read with.
    void Write(std::string& stream, TPDFResources* resources) const override;

    std::string FFontName;
    TPDFObjectPtr FFont;
    float FFontSize = 0;
    // Kept only for a Type 3 font without resources of its own, whose glyph procedures then
    // name what the content's resources hold (as files written before PDF 1.2 do).
    TPDFResourcesPtr FResources;
};

// Tj string
class TPDFShowTextCommand : public TPDFCustomCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFShowTextCommand)
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    void Execute(IPDFCommandInterpreter& interpreter) override;
    void Write(std::string& stream, TPDFResources* resources) const override;

    TPDFBytes FText;
};

QUILLAN_TEXT_OPERATORS(QUILLAN_DECLARE_PLAIN_OPERATOR, QUILLAN_SKIP_OPERATOR)

// " wordSpacing characterSpacing string: both spacings set, then as '.
class TPDFShowTextOnNextLineWithSpacing : public TPDFShowTextCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFShowTextOnNextLineWithSpacing)
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    void Execute(IPDFCommandInterpreter& interpreter) override;
    void Write(std::string& stream, TPDFResources* resources) const override;

    float FWordSpacing = 0;
    float FCharacterSpacing = 0;
};

// TJ array
class TPDFShowTextWithGlyphPositioningCommand : public TPDFCustomCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFShowTextWithGlyphPositioningCommand)
    // The strings' bytes make the text; FOffsets holds, for each byte, the adjustment that
    // precedes it, and one trailing adjustment. Numbers between strings add up; an empty
    // string adds no byte and leaves the running adjustment to the next byte.
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    void Execute(IPDFCommandInterpreter& interpreter) override;
    void Write(std::string& stream, TPDFResources* resources) const override;

    TPDFBytes FText;
    std::vector<double> FOffsets;
};

// d0 wx wy (Type 3 glyph width): nothing to execute.
class TPDFSetCharWidthCommand : public TPDFCustomCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFSetCharWidthCommand)
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    void Execute(IPDFCommandInterpreter& /*interpreter*/) override {}
    void Write(std::string& stream, TPDFResources* resources) const override;

    float FWidthX = 0;
    float FWidthY = 0;
};

// d1 wx wy llx lly urx ury (Type 3 glyph width and bounding box): nothing to execute.
class TPDFSetCacheDeviceCommand : public TPDFSetCharWidthCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFSetCacheDeviceCommand)
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    void Write(std::string& stream, TPDFResources* resources) const override;

    TRectF FBoundingBox;
};

} // namespace quillan
