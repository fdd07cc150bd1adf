#pragma once

#include "PDFCommand.h"
#include "pdf/document/PDFObject.h"

namespace quillan {

// Text objects, text state and text showing operators.

// BT
class TPDFBeginTextCommand : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "BT";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// ET
class TPDFEndTextCommand : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "ET";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// T*
class TPDFStartTextLineCommand : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "T*";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// Tc spacing
class TPDFSetCharacterSpacingCommand : public TPDFCustomRealsCommand<1> {
public:
    static constexpr std::string_view ClassName = "Tc";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// Tw spacing
class TPDFSetWordSpacingCommand : public TPDFCustomRealsCommand<1> {
public:
    static constexpr std::string_view ClassName = "Tw";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// Tz scaling (percent)
class TPDFSetTextHorizontalScalingCommand : public TPDFCustomRealsCommand<1> {
public:
    static constexpr std::string_view ClassName = "Tz";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// TL leading
class TPDFSetTextLeadingCommand : public TPDFCustomRealsCommand<1> {
public:
    static constexpr std::string_view ClassName = "TL";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// Ts rise
class TPDFSetTextRiseCommand : public TPDFCustomRealsCommand<1> {
public:
    static constexpr std::string_view ClassName = "Ts";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// Td tx ty
class TPDFStartTextLineWithOffsetsCommand : public TPDFCustomRealsCommand<2> {
public:
    static constexpr std::string_view ClassName = "Td";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// TD tx ty: also sets the leading to -ty.
class TPDFStartTextLineWithOffsetsAndLeadingCommand : public TPDFCustomRealsCommand<2> {
public:
    static constexpr std::string_view ClassName = "TD";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// Tm a b c d e f
class TPDFSetTextMatrixCommand : public TPDFCustomRealsCommand<6> {
public:
    static constexpr std::string_view ClassName = "Tm";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// Tr mode
class TPDFSetTextRenderingModeCommand : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "Tr";
    std::string_view GetName() const override { return ClassName; }
    // An integer outside the modes counts as fill, as any other unusable operand does.
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    void Execute(IPDFCommandInterpreter& interpreter) override;
    void Write(std::string& stream, TPDFResources* resources) const override;

    TPDFTextRenderingMode FMode = trmFill;
};

// Tf font size
class TPDFSetTextFontCommand : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "Tf";
    std::string_view GetName() const override { return ClassName; }
    // Looks the font up in the resources; a name they do not hold leaves no font.
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    void Execute(IPDFCommandInterpreter& interpreter) override;
    // The font is written under its name in the resources given, else under the name it was
    // read with.
    void Write(std::string& stream, TPDFResources* resources) const override;

    std::string FFontName;
    TPDFObjectPtr FFont;
    float FFontSize = 0;
};

// Tj string
class TPDFShowTextCommand : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "Tj";
    std::string_view GetName() const override { return ClassName; }
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    void Execute(IPDFCommandInterpreter& interpreter) override;
    void Write(std::string& stream, TPDFResources* resources) const override;

    TPDFBytes FText;
};

// ' string: next line, then show.
class TPDFShowTextOnNextLine : public TPDFShowTextCommand {
public:
    static constexpr std::string_view ClassName = "'";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// " wordSpacing characterSpacing string: both spacings set, then as '.
class TPDFShowTextOnNextLineWithSpacing : public TPDFShowTextCommand {
public:
    static constexpr std::string_view ClassName = "\"";
    std::string_view GetName() const override { return ClassName; }
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    void Execute(IPDFCommandInterpreter& interpreter) override;
    void Write(std::string& stream, TPDFResources* resources) const override;

    float FWordSpacing = 0;
    float FCharacterSpacing = 0;
};

// TJ array
class TPDFShowTextWithGlyphPositioningCommand : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "TJ";
    std::string_view GetName() const override { return ClassName; }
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
    static constexpr std::string_view ClassName = "d0";
    std::string_view GetName() const override { return ClassName; }
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    void Execute(IPDFCommandInterpreter& /*interpreter*/) override {}
    void Write(std::string& stream, TPDFResources* resources) const override;

    float FWidthX = 0;
    float FWidthY = 0;
};

// d1 wx wy llx lly urx ury (Type 3 glyph width and bounding box): nothing to execute.
class TPDFSetCacheDeviceCommand : public TPDFSetCharWidthCommand {
public:
    static constexpr std::string_view ClassName = "d1";
    std::string_view GetName() const override { return ClassName; }
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    void Write(std::string& stream, TPDFResources* resources) const override;

    TRectF FBoundingBox;
};

} // namespace quillan
