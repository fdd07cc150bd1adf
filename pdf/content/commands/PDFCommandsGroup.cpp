/*
 * Executes nested command lists as one unit and writes them back between their opening and closing
 * operators. Marked content adds a begin and an end call around the same nested run, while an
 * operator without a class of its own is reduced to its text.
 */
#include "PDFCommandsGroup.h"

#include "pdf/common/PDFScopeGuard.h"

namespace quillan {

void TPDFCommandGroup::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.ExecuteCommand(*FCommands);
}

void TPDFCommandGroup::Write(std::string& stream, TPDFResources* resources) const
{
    stream += "BX\n";
    FCommands->Write(stream, resources);
    stream += "EX\n";
}

void TPDFMarkedContentCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.BeginMarkedContent(FTag, FProperties ? FProperties->GetDictionary() : nullptr);
    // Set up right after the begin call, so that the sequence is also ended when a nested command
    // throws.
    TPDFScopeGuard end([&] { interpreter.EndMarkedContent(); });
    interpreter.ExecuteCommand(*FCommands);
}

void TPDFMarkedContentCommand::Write(std::string& stream, TPDFResources* resources) const
{
    PDFWriteName(stream, FTag);
    stream += ' ';
    if (FHasPropertiesOperand) {
        // A named entry goes out by name even if its dictionary was not found; an inline
        // dictionary, whose name is empty, goes out in full.
        if (FProperties && !FProperties->FName.empty())
            PDFWriteName(stream, FProperties->FName);
        else
            PDFWriteObject(stream, FProperties ? FProperties->GetDictionary() : nullptr);
        stream += " BDC\n";
    } else {
        stream += "BMC\n";
    }
    FCommands->Write(stream, resources);
    stream += FEndToken;
    stream += '\n';
}

void TPDFUnknownCommand::Create(TPDFCommandOperandStack& operands, TPDFResources* /*resources*/)
{
    // The operator's text lies on top of its operands, so it is popped before the stack is
    // cleared.
    FName = operands.PopAsString();
    operands.Clear();
}

void TPDFUnknownCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.UnknownCommand(FName);
}

void TPDFUnknownCommand::Write(std::string& stream, TPDFResources* /*resources*/) const
{
    stream += FName;
    stream += '\n';
}

} // namespace quillan
