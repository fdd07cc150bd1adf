#pragma once

#include "PDFCommand.h"
#include "PDFContentOperators.h"
#include "pdf/document/PDFObject.h"

namespace quillan {

// Graphics state operators.

QUILLAN_STATE_OPERATORS(QUILLAN_DECLARE_PLAIN_OPERATOR, QUILLAN_SKIP_OPERATOR)

// i flatness, kept within 0..100
class TPDFSetFlatnessToleranceCommand : public TPDFCustomRealsCommand<1> {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFSetFlatnessToleranceCommand)
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// J cap: only an integer operand counts; one outside the styles gives the butt cap.
class TPDFSetLineCapStyleCommand : public TPDFCustomCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFSetLineCapStyleCommand)
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    void Execute(IPDFCommandInterpreter& interpreter) override;
    void Write(std::string& stream, TPDFResources* resources) const override;

    TPDFLineCapStyle FStyle = lcsButt;
};

// j join: only an integer operand counts; one outside the styles gives the miter join.
class TPDFSetLineJoinStyleCommand : public TPDFCustomCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFSetLineJoinStyleCommand)
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    void Execute(IPDFCommandInterpreter& interpreter) override;
    void Write(std::string& stream, TPDFResources* resources) const override;

    TPDFLineJoinStyle FStyle = ljsMiter;
};

// d array phase
class TPDFSetLineStyleCommand : public TPDFCustomCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFSetLineStyleCommand)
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
    QUILLAN_OPERATOR_CLASS_NAME(TPDFSetRenderingIntentCommand)
    // An unknown name gives absolute colorimetric.
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    void Execute(IPDFCommandInterpreter& interpreter) override;
    void Write(std::string& stream, TPDFResources* resources) const override;

    TPDFRenderingIntent FIntent = riAbsoluteColorimetric;
};

// gs name
class TPDFSetGraphicsStateParametersCommand : public TPDFCustomCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFSetGraphicsStateParametersCommand)
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    // Nothing happens when the resources held no parameters of the name.
    void Execute(IPDFCommandInterpreter& interpreter) override;
    void Write(std::string& stream, TPDFResources* resources) const override;

    std::string FParametersName;
    TPDFObjectPtr FParameters;
};

} // namespace quillan
