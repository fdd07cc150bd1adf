#pragma once

#include "pdf/content/colorspaces/PDFColorSpace.h"
#include "PDFCommand.h"
#include "PDFContentOperators.h"

namespace quillan {

// Colour and colour space operators.

// CS and cs: a colour space by name, from the resources or, failing that, a family name.
class TPDFCustomSetColorSpaceCommand : public TPDFCustomCommand {
public:
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    // Nothing happens when the name gave no colour space: the current one stays.
    void Execute(IPDFCommandInterpreter& interpreter) override;
    void Write(std::string& stream, TPDFResources* resources) const override;
    virtual bool IsStroking() const = 0;

    std::string FColorSpaceName;
    TPDFCustomColorSpacePtr FColorSpace;
};

// CS
class TPDFSetColorSpaceForStrokingOperationsCommand : public TPDFCustomSetColorSpaceCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFSetColorSpaceForStrokingOperationsCommand)
    bool IsStroking() const override { return true; }
};

// cs
class TPDFSetColorSpaceForNonStrokingOperationsCommand : public TPDFCustomSetColorSpaceCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFSetColorSpaceForNonStrokingOperationsCommand)
    bool IsStroking() const override { return false; }
};

// The colour operators: every operand on the stack, in content order, is a component; their
// number is not checked against the colour space.
class TPDFCustomSetColorCommand : public TPDFCustomCommand {
public:
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    // The device space first when the operator implies one, then the colour.
    void Execute(IPDFCommandInterpreter& interpreter) override;
    void Write(std::string& stream, TPDFResources* resources) const override;
    virtual bool IsStroking() const = 0;
    // The device colour space the operator selects; none for SC, sc, SCN and scn.
    virtual TPDFCustomColorSpace* GetDeviceColorSpace() const { return nullptr; }

    TPDFPtr<TPDFColor> FColor;

protected:
    void PopComponents(TPDFCommandOperandStack& operands);
};

// SC
class TPDFSetColorForStrokingOperationsCommand : public TPDFCustomSetColorCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFSetColorForStrokingOperationsCommand)
    bool IsStroking() const override { return true; }
};

// sc
class TPDFSetColorForNonStrokingOperationsCommand : public TPDFCustomSetColorCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFSetColorForNonStrokingOperationsCommand)
    bool IsStroking() const override { return false; }
};

// SCN and scn: a name (or string) on top of the components names a pattern of the resources.
class TPDFCustomSetColorAdvancedCommand : public TPDFCustomSetColorCommand {
public:
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    void Write(std::string& stream, TPDFResources* resources) const override;

    std::string FPatternName;
};

// SCN
class TPDFSetColorAdvancedForStrokingOperationsCommand : public TPDFCustomSetColorAdvancedCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFSetColorAdvancedForStrokingOperationsCommand)
    bool IsStroking() const override { return true; }
};

// scn
class TPDFSetColorAdvancedForNonStrokingOperationsCommand : public TPDFCustomSetColorAdvancedCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFSetColorAdvancedForNonStrokingOperationsCommand)
    bool IsStroking() const override { return false; }
};

// G and g: one gray level, clamped to 0..1.
class TPDFCustomSetGrayColorCommand : public TPDFCustomSetColorCommand {
public:
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    TPDFCustomColorSpace* GetDeviceColorSpace() const override;
};

// G
class TPDFSetGrayColorSpaceForStrokingOperationsCommand : public TPDFCustomSetGrayColorCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFSetGrayColorSpaceForStrokingOperationsCommand)
    bool IsStroking() const override { return true; }
};

// g
class TPDFSetGrayColorSpaceForNonStrokingOperationsCommand : public TPDFCustomSetGrayColorCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFSetGrayColorSpaceForNonStrokingOperationsCommand)
    bool IsStroking() const override { return false; }
};

// RG
class TPDFSetRGBColorSpaceForStrokingOperationsCommand : public TPDFCustomSetColorCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFSetRGBColorSpaceForStrokingOperationsCommand)
    bool IsStroking() const override { return true; }
    TPDFCustomColorSpace* GetDeviceColorSpace() const override;
};

// rg
class TPDFSetRGBColorSpaceForNonStrokingOperationsCommand : public TPDFCustomSetColorCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFSetRGBColorSpaceForNonStrokingOperationsCommand)
    bool IsStroking() const override { return false; }
    TPDFCustomColorSpace* GetDeviceColorSpace() const override;
};

// K
class TPDFSetCMYKColorSpaceForStrokingOperationsCommand : public TPDFCustomSetColorCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFSetCMYKColorSpaceForStrokingOperationsCommand)
    bool IsStroking() const override { return true; }
    TPDFCustomColorSpace* GetDeviceColorSpace() const override;
};

// k
class TPDFSetCMYKColorSpaceForNonStrokingOperationsCommand : public TPDFCustomSetColorCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFSetCMYKColorSpaceForNonStrokingOperationsCommand)
    bool IsStroking() const override { return false; }
    TPDFCustomColorSpace* GetDeviceColorSpace() const override;
};

// The device colour spaces the colour operators select: read-only, so one instance of each
// serves every command.
TPDFCustomColorSpace* PDFDeviceGrayColorSpace();
TPDFCustomColorSpace* PDFDeviceRGBColorSpace();
TPDFCustomColorSpace* PDFDeviceCMYKColorSpace();

} // namespace quillan
