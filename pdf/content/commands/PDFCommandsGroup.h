#pragma once

#include "PDFCommand.h"
#include "PDFContentOperators.h"
#include "pdf/document/PDFObject.h"

namespace quillan {

// Command groups (compatibility sections and marked content) and the unknown operator.

// The properties of a marked-content sequence: an inline dictionary, or an entry of the
// resources' Properties. Optional-content and structure readers build on this.
class TPDFCustomProperties : public TPDFObject {
public:
    TPDFCustomProperties(TPDFDictionary* dictionary, std::string name) : FDictionary(dictionary), FName(std::move(name)) {}

    TPDFDictionary* GetDictionary() const { return FDictionary.Get(); }

    // None when the resources hold no entry of the name.
    TPDFPtr<TPDFDictionary> FDictionary;
    // The resource name; empty for an inline dictionary.
    std::string FName;
};

// BX ... EX: a nested command list that executes as a whole.
class TPDFCommandGroup : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "Command Group";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
    void Write(std::string& stream, TPDFResources* resources) const override;

    TPDFCommandList& GetCommands() { return *FCommands; }

    TPDFCommandListPtr FCommands = MakePDF<TPDFCommandList>();
};

// BMC ... EMC and BDC ... EMC. Marked with /OC and a layer that is hidden, its content
// changes the state as usual but paints nothing.
class TPDFMarkedContentCommand : public TPDFCommandGroup {
public:
    static constexpr std::string_view ClassName = "Marked Content";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
    void Write(std::string& stream, TPDFResources* resources) const override;

    std::string FTag;
    std::string FEndToken = "EMC";
    TPDFPtr<TPDFCustomProperties> FProperties;
    // Opened by BDC (with a properties operand) rather than BMC.
    bool FHasPropertiesOperand = false;
};

// Any operator no class is registered for: it takes its text from the stack, then drops
// every operand.
class TPDFUnknownCommand : public TPDFCustomCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFUnknownCommand)
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    void Execute(IPDFCommandInterpreter& interpreter) override;
    void Write(std::string& stream, TPDFResources* resources) const override;

    std::string FName;
};

} // namespace quillan
