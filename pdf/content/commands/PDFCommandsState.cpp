/*
 * Reads, executes and writes back the graphics state operators. Create takes the operands off the
 * stack, last one first, and replaces unusable styles, intents and flatness values at once, so
 * Execute passes on the stored value without a check and Write emits the corrected one. Named
 * parameters are looked up in the resources on creation, kept by the command, and entered into the
 * target resources on writing.
 */
#include "PDFCommandsState.h"

#include "pdf/document/PDFResources.h"

#include <algorithm>

namespace quillan {

namespace {

// The order must match TPDFRenderingIntent: Create casts an index of this table to the enum, and
// Write uses the enum value as an index.
constexpr std::string_view IntentNames[] = {"AbsoluteColorimetric", "RelativeColorimetric", "Saturation", "Perceptual"};

// Operands and their trailing space are written by the caller beforehand; the newline separates
// this operator from whatever follows.
void WriteOperator(std::string& stream, std::string_view name)
{
    stream += name;
    stream += '\n';
}

} // namespace

void TPDFSaveGraphicsStateCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.SaveState();
}

void TPDFRestoreGraphicsStateCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.RestoreState();
}

void TPDFModifyTransformationMatrixCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    // The operands keep their content order: 1 0 0 1 10 20 is a shift by 10 and 20.
    interpreter.ModifyTransformationMatrix(
        TPDFTransformationMatrix(FValues[0], FValues[1], FValues[2], FValues[3], FValues[4], FValues[5]));
}

void TPDFSetLineWidthCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.SetLineWidth(FValues[0]);
}

void TPDFSetMiterLimitCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.SetMiterLimit(FValues[0]);
}

void TPDFSetFlatnessToleranceCommand::Create(TPDFCommandOperandStack& operands, TPDFResources* resources)
{
    // The base fills FValues, so the clamp has to follow it. An operand of 150 is then stored,
    // executed and written as 100, and -5 as 0.
    TPDFCustomRealsCommand::Create(operands, resources);
    FValues[0] = std::clamp(FValues[0], 0.0f, 100.0f);
}

void TPDFSetFlatnessToleranceCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.SetFlatnessTolerance(FValues[0]);
}

// ---------------------------------------------------------------------------------------

void TPDFSetLineCapStyleCommand::Create(TPDFCommandOperandStack& operands, TPDFResources* /*resources*/)
{
    int32_t style = operands.PopAsInteger();
    // The range is tested before the cast, so FStyle holds only valid styles; an operand of 7
    // becomes the butt cap and is written back as such.
    FStyle = style >= lcsButt && style <= lcsProjectingSquare ? static_cast<TPDFLineCapStyle>(style) : lcsButt;
}

void TPDFSetLineCapStyleCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.SetLineCapStyle(FStyle);
}

void TPDFSetLineCapStyleCommand::Write(std::string& stream, TPDFResources* /*resources*/) const
{
    PDFWriteNumber(stream, FStyle);
    stream += ' ';
    WriteOperator(stream, ClassName);
}

void TPDFSetLineJoinStyleCommand::Create(TPDFCommandOperandStack& operands, TPDFResources* /*resources*/)
{
    int32_t style = operands.PopAsInteger();
    // Same test as for the cap: an operand of 7 becomes the miter join.
    FStyle = style >= ljsMiter && style <= ljsBevel ? static_cast<TPDFLineJoinStyle>(style) : ljsMiter;
}

void TPDFSetLineJoinStyleCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.SetLineJoinStyle(FStyle);
}

void TPDFSetLineJoinStyleCommand::Write(std::string& stream, TPDFResources* /*resources*/) const
{
    PDFWriteNumber(stream, FStyle);
    stream += ' ';
    WriteOperator(stream, ClassName);
}

// ---------------------------------------------------------------------------------------

void TPDFSetLineStyleCommand::Create(TPDFCommandOperandStack& operands, TPDFResources* /*resources*/)
{
    // The phase stands after the array in the content, so it is on top of the stack and must be
    // popped first.
    TPDFBasePtr phase = operands.PopAsObject();
    TPDFBasePtr array = operands.PopAsObject();
    FLineStyle = MakePDF<TPDFLineStyle>(array.Get(), phase.Get());
}

void TPDFSetLineStyleCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.SetLineStyle(FLineStyle.Get());
}

void TPDFSetLineStyleCommand::Write(std::string& stream, TPDFResources* /*resources*/) const
{
    stream += '[';
    // Before Create has run there is no style; an empty array and a phase of 0, a solid line, are
    // written then, which keeps the operator complete.
    if (FLineStyle) {
        for (size_t i = 0; i < FLineStyle->FPattern.size(); ++i) {
            if (i > 0)
                stream += ' ';
            PDFWriteNumber(stream, FLineStyle->FPattern[i]);
        }
    }
    stream += "] ";
    PDFWriteNumber(stream, FLineStyle ? FLineStyle->FPhase : 0);
    stream += ' ';
    WriteOperator(stream, ClassName);
}

// ---------------------------------------------------------------------------------------

void TPDFSetRenderingIntentCommand::Create(TPDFCommandOperandStack& operands, TPDFResources* /*resources*/)
{
    std::string name = operands.PopAsString();
    // Set before the search, so it remains when no name matches. The comparison is exact, case
    // included: Saturation gives index 2, saturation gives this default.
    FIntent = riAbsoluteColorimetric;
    for (size_t i = 0; i < std::size(IntentNames); ++i) {
        if (name == IntentNames[i])
            FIntent = static_cast<TPDFRenderingIntent>(i);
    }
}

void TPDFSetRenderingIntentCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.SetRenderingIntent(FIntent);
}

void TPDFSetRenderingIntentCommand::Write(std::string& stream, TPDFResources* /*resources*/) const
{
    PDFWriteName(stream, IntentNames[FIntent]);
    stream += ' ';
    WriteOperator(stream, ClassName);
}

// ---------------------------------------------------------------------------------------

void TPDFSetGraphicsStateParametersCommand::Create(TPDFCommandOperandStack& operands, TPDFResources* resources)
{
    // The name is kept even when the lookup finds nothing, because Write falls back on it.
    FParametersName = operands.PopAsString();
    if (resources && !FParametersName.empty())
        FParameters = PDFLookupResource([&] { return resources->GetGraphicsStateParameters(FParametersName); });
}

void TPDFSetGraphicsStateParametersCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    if (FParameters)
        interpreter.ApplyGraphicsStateParameters(FParameters.Get());
}

void TPDFSetGraphicsStateParametersCommand::Write(std::string& stream, TPDFResources* resources) const
{
    // The parameters are added to the resources the stream is written for, and the name returned
    // by that call is used, since the name read belongs to the source resources. Without resources
    // or parameters the name read is repeated.
    PDFWriteName(stream, resources && FParameters ? resources->AddGraphicsStateParameters(FParameters.Get()) : FParametersName);
    stream += ' ';
    WriteOperator(stream, ClassName);
}

} // namespace quillan
