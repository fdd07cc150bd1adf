/*
 * Reads, runs and writes back the operators that paint XObjects, inline images and shadings.
 * Create pops the name and resolves it once, so Execute works from the stored object and Write
 * from the stored name, whether or not the lookup found anything. An inline image has no name: it
 * paints through the Execute it inherits, and its Write spells out the dictionary and data.
 */
#include "PDFCommandsXObject.h"

namespace quillan {

void TPDFPaintXObjectCommand::Create(TPDFCommandOperandStack& operands, TPDFResources* resources)
{
    FXObjectName = operands.PopAsString();
    FResources = resources;
    // Without resources or a name FXObject stays null, and Execute then paints nothing.
    if (resources && !FXObjectName.empty())
        FXObject = PDFLookupResource([&] { return resources->GetXObject(FXObjectName); });
}

void TPDFPaintXObjectCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    if (FXObject)
        interpreter.PaintXObject(FXObject.Get(), FResources.Get());
}

void TPDFPaintXObjectCommand::Write(std::string& stream, TPDFResources* /*resources*/) const
{
    PDFWriteName(stream, FXObjectName);
    stream += ' ';
    stream += ClassName;
    stream += '\n';
}

void TPDFPaintImageCommand::Write(std::string& stream, TPDFResources* /*resources*/) const
{
    TPDFDocumentImage* image = GetImage();
    // Without an image not even BI is written, so no half-finished inline image reaches the
    // stream.
    if (!image)
        return;
    stream += "BI";
    if (TPDFDictionary* dictionary = image->GetDictionary()) {
        for (const auto& [key, value] : dictionary->GetObjects()) {
            stream += ' ';
            PDFWriteName(stream, key);
            stream += ' ';
            PDFWriteObject(stream, value.Get());
        }
    }
    stream += " ID ";
    stream += image->GetData();
    stream += "\nEI\n";
}

void TPDFPaintShadingPatternCommand::Create(TPDFCommandOperandStack& operands, TPDFResources* resources)
{
    FShadingName = operands.PopAsString();
    if (resources && !FShadingName.empty())
        FShading = PDFLookupResource([&] { return resources->GetShading(FShadingName); });
}

void TPDFPaintShadingPatternCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    // Hidden content is tested here for shadings, while PaintXObject is called either way.
    if (FShading && !interpreter.GetIsContentHidden())
        interpreter.DrawShading(FShading.Get());
}

void TPDFPaintShadingPatternCommand::Write(std::string& stream, TPDFResources* /*resources*/) const
{
    PDFWriteName(stream, FShadingName);
    stream += ' ';
    stream += ClassName;
    stream += '\n';
}

} // namespace quillan
