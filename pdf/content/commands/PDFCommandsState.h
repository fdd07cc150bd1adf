#pragma once

#include "PDFCommand.h"
#include "pdf/document/PDFObject.h"

namespace quillan {

// Graphics state operators.

// q
class TPDFSaveGraphicsStateCommand : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "q";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// Q
class TPDFRestoreGraphicsStateCommand : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "Q";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// cm a b c d e f
class TPDFModifyTransformationMatrixCommand : public TPDFCustomRealsCommand<6> {
public:
    static constexpr std::string_view ClassName = "cm";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// w width
class TPDFSetLineWidthCommand : public TPDFCustomRealsCommand<1> {
public:
    static constexpr std::string_view ClassName = "w";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// M limit
class TPDFSetMiterLimitCommand : public TPDFCustomRealsCommand<1> {
public:
    static constexpr std::string_view ClassName = "M";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// i flatness, kept within 0..100
class TPDFSetFlatnessToleranceCommand : public TPDFCustomRealsCommand<1> {
public:
    static constexpr std::string_view ClassName = "i";
    std::string_view GetName() const override { return ClassName; }
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// J cap: only an integer operand counts; one outside the styles gives the butt cap.
class TPDFSetLineCapStyleCommand : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "J";
    std::string_view GetName() const override { return ClassName; }
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    void Execute(IPDFCommandInterpreter& interpreter) override;
    void Write(std::string& stream, TPDFResources* resources) const override;

    TPDFLineCapStyle FStyle = lcsButt;
};

// j join: only an integer operand counts; one outside the styles gives the miter join.
class TPDFSetLineJoinStyleCommand : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "j";
    std::string_view GetName() const override { return ClassName; }
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    void Execute(IPDFCommandInterpreter& interpreter) override;
    void Write(std::string& stream, TPDFResources* resources) const override;

    TPDFLineJoinStyle FStyle = ljsMiter;
};

// d array phase
class TPDFSetLineStyleCommand : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "d";
    std::string_view GetName() const override { return ClassName; }
    // A phase that is not a number or an array that is not an array of numbers raises
    // EPDFConvertError.
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    void Execute(IPDFCommandInterpreter& interpreter) override;
    void Write(std::string& stream, TPDFResources* resources) const override;

    TPDFPtr<TPDFLineStyle> FLineStyle;
};

// ri intent
class TPDFSetRenderingIntentCommand : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "ri";
    std::string_view GetName() const override { return ClassName; }
    // An unknown name gives absolute colorimetric.
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    void Execute(IPDFCommandInterpreter& interpreter) override;
    void Write(std::string& stream, TPDFResources* resources) const override;

    TPDFRenderingIntent FIntent = riAbsoluteColorimetric;
};

// gs name
class TPDFSetGraphicsStateParametersCommand : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "gs";
    std::string_view GetName() const override { return ClassName; }
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    // Nothing happens when the resources held no parameters of the name.
    void Execute(IPDFCommandInterpreter& interpreter) override;
    void Write(std::string& stream, TPDFResources* resources) const override;

    std::string FParametersName;
    TPDFObjectPtr FParameters;
};

} // namespace quillan
