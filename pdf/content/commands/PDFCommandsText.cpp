/*
 * Reads, executes and writes back the text operators. Create pops the operands in reverse of their
 * content order, Execute forwards them to the interpreter, which carries the text state from one
 * command to the next, and Write restores the content order. Strings stay raw bytes here; no
 * character decoding takes place. Text with glyph positioning is flattened into one run of bytes
 * with a parallel list of offsets, and Write depends on the layout Create gives that list. A font
 * is resolved once, on creation, and reused by each execution.
 */
#include "PDFCommandsText.h"

#include "pdf/document/PDFResources.h"
#include "pdf/fonts/PDFFont.h"

namespace quillan {

namespace {

void WriteOperator(std::string& stream, std::string_view name)
{
    stream += name;
    stream += '\n';
}

// A view without a copy: it is valid only while the byte vector lives and is not changed.
std::string_view AsBytes(const TPDFBytes& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

} // namespace

void TPDFBeginTextCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.BeginText();
}

void TPDFEndTextCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.EndText();
}

void TPDFStartTextLineCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.MoveToNextLine();
}

void TPDFSetCharacterSpacingCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.SetCharacterSpacing(FValues[0]);
}

void TPDFSetWordSpacingCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.SetWordSpacing(FValues[0]);
}

void TPDFSetTextHorizontalScalingCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.SetTextHorizontalScaling(FValues[0]);
}

void TPDFSetTextLeadingCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.SetTextLeading(FValues[0]);
}

void TPDFSetTextRiseCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.SetTextRise(FValues[0]);
}

void TPDFStartTextLineWithOffsetsCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    // The point overload moves the start of the line by an offset, unlike the matrix overload,
    // which sets the text matrix from six values.
    interpreter.SetTextMatrix(TPointF{FValues[0], FValues[1]});
}

void TPDFStartTextLineWithOffsetsAndLeadingCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    // The leading is the negated vertical offset: operands 0 -14 set a leading of 14 and move the
    // line by -14, so that later next-line operators step the same distance.
    interpreter.SetTextLeading(-static_cast<double>(FValues[1]));
    interpreter.SetTextMatrix(TPointF{FValues[0], FValues[1]});
}

void TPDFSetTextMatrixCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.SetTextMatrix(TPDFTransformationMatrix(FValues[0], FValues[1], FValues[2], FValues[3], FValues[4], FValues[5]));
}

// ---------------------------------------------------------------------------------------

void TPDFSetTextRenderingModeCommand::Create(TPDFCommandOperandStack& operands, TPDFResources* /*resources*/)
{
    int32_t mode = operands.PopAsInteger();
    // Tested before the cast, so FMode holds only valid modes; an operand of 9 becomes trmFill.
    FMode = mode >= trmFill && mode <= trmClip ? static_cast<TPDFTextRenderingMode>(mode) : trmFill;
}

void TPDFSetTextRenderingModeCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.SetTextRenderingMode(FMode);
}

void TPDFSetTextRenderingModeCommand::Write(std::string& stream, TPDFResources* /*resources*/) const
{
    PDFWriteNumber(stream, FMode);
    stream += ' ';
    WriteOperator(stream, ClassName);
}

// ---------------------------------------------------------------------------------------

void TPDFSetTextFontCommand::Create(TPDFCommandOperandStack& operands, TPDFResources* resources)
{
    // The size follows the name in the content, so it comes off the stack first.
    FFontSize = operands.PopAsSingle();
    FFontName = operands.PopAsString();
    if (resources && !FFontName.empty())
        FFont = PDFLookupResource([&] { return resources->GetFont(FFontName); });
    // A font the resources do not hold still sets a font, so that the text keeps its place:
    // an empty TrueType font without widths, one per command.
    if (!FFont)
        FFont = PDFCreateSubstituteFont();
    // The glyphs of a Type 3 font are content streams that may need resources. A font without its
    // own gets those of the content that selects it; for other fonts FResources is left alone.
    if (auto* type3 = dynamic_cast<TPDFType3Font*>(FFont.Get()); type3 && !type3->GetResources())
        FResources = resources;
}

void TPDFSetTextFontCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.SetTextFont(FFont.Get(), FFontSize, FResources.Get());
}

void TPDFSetTextFontCommand::Write(std::string& stream, TPDFResources* resources) const
{
    // A substitute stands for a font the resources lacked: it is written under the name it
    // replaced, not added to the resources.
    auto* font = dynamic_cast<TPDFCustomFont*>(FFont.Get());
    // The missing dictionary is what marks a substitute. A font object of another type makes the
    // cast null and is treated as a real font.
    bool substitute = font && !font->GetDictionary();
    std::string name = resources && FFont && !substitute ? resources->AddFont(FFont.Get()) : FFontName;
    PDFWriteName(stream, name);
    stream += ' ';
    PDFWriteNumber(stream, FFontSize);
    stream += ' ';
    WriteOperator(stream, ClassName);
}

// ---------------------------------------------------------------------------------------

void TPDFShowTextCommand::Create(TPDFCommandOperandStack& operands, TPDFResources* /*resources*/)
{
    // The bytes are stored as they come; what character each stands for depends on the font set
    // when the text is drawn.
    FText = operands.PopAsBytes();
}

void TPDFShowTextCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.DrawString(FText);
}

void TPDFShowTextCommand::Write(std::string& stream, TPDFResources* /*resources*/) const
{
    PDFWriteBytes(stream, AsBytes(FText));
    stream += ' ';
    // GetName is virtual, so a derived class that inherits this method writes its own operator;
    // ClassName would fix it to this one.
    WriteOperator(stream, GetName());
}

void TPDFShowTextOnNextLine::Execute(IPDFCommandInterpreter& interpreter)
{
    // The move has to come first, or the string would be drawn on the current line.
    interpreter.MoveToNextLine();
    interpreter.DrawString(FText);
}

void TPDFShowTextOnNextLineWithSpacing::Create(TPDFCommandOperandStack& operands, TPDFResources* resources)
{
    // The string is the last operand, so the base pops it first and leaves the two spacings. The
    // operands 3 1 (Hi) give the text Hi, a character spacing of 1 and a word spacing of 3.
    TPDFShowTextCommand::Create(operands, resources);
    FCharacterSpacing = operands.PopAsSingle();
    FWordSpacing = operands.PopAsSingle();
}

void TPDFShowTextOnNextLineWithSpacing::Execute(IPDFCommandInterpreter& interpreter)
{
    // Both spacings are set before drawing so that they apply to this string; they also stay in
    // force for later ones.
    interpreter.SetWordSpacing(FWordSpacing);
    interpreter.SetCharacterSpacing(FCharacterSpacing);
    interpreter.MoveToNextLine();
    interpreter.DrawString(FText);
}

void TPDFShowTextOnNextLineWithSpacing::Write(std::string& stream, TPDFResources* /*resources*/) const
{
    PDFWriteNumber(stream, FWordSpacing);
    stream += ' ';
    PDFWriteNumber(stream, FCharacterSpacing);
    stream += ' ';
    PDFWriteBytes(stream, AsBytes(FText));
    stream += ' ';
    WriteOperator(stream, ClassName);
}

// ---------------------------------------------------------------------------------------

void TPDFShowTextWithGlyphPositioningCommand::Create(TPDFCommandOperandStack& operands, TPDFResources* /*resources*/)
{
    // The loop below only appends, so text and offsets of an earlier call would otherwise remain
    // in front.
    FText.clear();
    FOffsets.clear();
    TPDFPtr<TPDFArray> array = operands.PopAsArray();
    double adjustment = 0;
    if (array) {
        for (int i = 0; i < array->Count(); ++i) {
            TPDFBase* element = array->Elements(i);
            // A null element is treated as otNull and, like other types that are neither number
            // nor string, skipped without touching the running adjustment.
            switch (element ? element->GetObjectType() : otNull) {
            case otInteger:
            case otDouble:
                // Numbers in a row add up: 10 and 20 before a string become a single offset of 30.
                adjustment += static_cast<TPDFNumericObject*>(element)->FValue;
                break;
            case otString: {
                const std::string& bytes = static_cast<TPDFString*>(element)->FValue;
                // An empty string has no byte for the adjustment to precede: it keeps running,
                // so that the offsets stay one per byte.
                if (bytes.empty())
                    break;
                FText.insert(FText.end(), bytes.begin(), bytes.end());
                // The adjustment belongs to the first byte of the string, and the remaining bytes
                // get 0. The array [(AB) -120 (C) 50] gives the text ABC and the offsets 0, 0,
                // -120 and, from the final step, 50.
                FOffsets.push_back(adjustment);
                // The size is at least 1 here, as empty strings have already left the switch; for
                // them the subtraction would wrap around.
                FOffsets.insert(FOffsets.end(), bytes.size() - 1, 0.0);
                adjustment = 0;
                break;
            }
            default:
                break;
            }
        }
    }
    // Added even when it is 0, so that FOffsets has exactly one entry more than FText; without an
    // array that is a single 0 beside empty text.
    FOffsets.push_back(adjustment);
}

void TPDFShowTextWithGlyphPositioningCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.DrawString(FText, FOffsets);
}

void TPDFShowTextWithGlyphPositioningCommand::Write(std::string& stream, TPDFResources* /*resources*/) const
{
    // One string per byte keeps every adjustment in front of the byte it belongs to.
    stream += '[';
    for (size_t i = 0; i < FText.size(); ++i) {
        // Zero offsets are left out. The text ABC with offsets 0, 0, -120, 50 is written as A, B,
        // -120, C, 50, which Create reads back into the same two lists.
        if (i < FOffsets.size() && FOffsets[i] != 0) {
            PDFWriteNumber(stream, FOffsets[i]);
            stream += ' ';
        }
        PDFWriteBytes(stream, std::string_view(reinterpret_cast<const char*>(&FText[i]), 1));
        stream += ' ';
    }
    // The entry past the last byte has no string to precede, so the loop does not reach it and it
    // is written here.
    if (FOffsets.size() > FText.size() && FOffsets.back() != 0)
        PDFWriteNumber(stream, FOffsets.back());
    stream += "] ";
    WriteOperator(stream, ClassName);
}

// ---------------------------------------------------------------------------------------

void TPDFSetCharWidthCommand::Create(TPDFCommandOperandStack& operands, TPDFResources* /*resources*/)
{
    // wy must be zero; another value is accepted as it is.
    FWidthY = operands.PopAsSingle();
    // The horizontal width stands first in the content and is therefore popped last.
    FWidthX = operands.PopAsSingle();
}

void TPDFSetCharWidthCommand::Write(std::string& stream, TPDFResources* /*resources*/) const
{
    PDFWriteNumber(stream, FWidthX);
    stream += ' ';
    PDFWriteNumber(stream, FWidthY);
    stream += ' ';
    WriteOperator(stream, ClassName);
}

void TPDFSetCacheDeviceCommand::Create(TPDFCommandOperandStack& operands, TPDFResources* resources)
{
    // The box follows the two widths in the content, so it is popped first, from its upper right
    // corner back, and the base then finds the widths on top. Operands 500 0 10 -20 480 700 give
    // Top 700, Right 480, Bottom -20, Left 10, and a width of 500 and 0.
    FBoundingBox.Top = operands.PopAsSingle();
    FBoundingBox.Right = operands.PopAsSingle();
    FBoundingBox.Bottom = operands.PopAsSingle();
    FBoundingBox.Left = operands.PopAsSingle();
    TPDFSetCharWidthCommand::Create(operands, resources);
}

void TPDFSetCacheDeviceCommand::Write(std::string& stream, TPDFResources* /*resources*/) const
{
    // Content order, the exact reverse of the pops in Create; the two must change together.
    for (float value : {FWidthX, FWidthY, FBoundingBox.Left, FBoundingBox.Bottom, FBoundingBox.Right, FBoundingBox.Top}) {
        PDFWriteNumber(stream, value);
        stream += ' ';
    }
    WriteOperator(stream, ClassName);
}

} // namespace quillan
