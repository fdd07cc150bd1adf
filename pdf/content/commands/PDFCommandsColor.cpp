/*
 * Builds, executes and writes the commands that select colour spaces and colours. Create resolves
 * names and gathers operands up front, so Execute only passes finished objects to the interpreter,
 * with IsStroking choosing between its two sets of calls. A colour command whose
 * GetDeviceColorSpace gives a space selects that space along with the colour; otherwise the
 * current space stays. Write turns the stored values back into content syntax.
 */
#include "PDFCommandsColor.h"

#include "pdf/document/PDFResources.h"

#include <algorithm>

namespace quillan {

namespace {

// Each T gets its own static, built on first use. The static holds a reference for the rest of the
// program, so the raw pointer stays valid and callers do not own it.
template <class T>
TPDFCustomColorSpace* SharedColorSpace()
{
    static const TPDFCustomColorSpacePtr space = MakePDF<T>();
    return space.Get();
}

void WriteComponents(std::string& stream, const TPDFColor* color)
{
    // A missing colour writes no operands, leaving just the operator.
    if (!color)
        return;
    for (double component : color->FComponents) {
        PDFWriteNumber(stream, component);
        stream += ' ';
    }
}

} // namespace

TPDFCustomColorSpace* PDFDeviceGrayColorSpace()
{
    return SharedColorSpace<TPDFGrayDeviceColorSpace>();
}

TPDFCustomColorSpace* PDFDeviceRGBColorSpace()
{
    return SharedColorSpace<TPDFRGBDeviceColorSpace>();
}

TPDFCustomColorSpace* PDFDeviceCMYKColorSpace()
{
    return SharedColorSpace<TPDFCMYKDeviceColorSpace>();
}

// ---------------------------------------------------------------------------------------

void TPDFCustomSetColorSpaceCommand::Create(TPDFCommandOperandStack& operands, TPDFResources* resources)
{
    // A missing or mistyped operand gives an empty name; the space then stays null and Execute
    // does nothing.
    FColorSpaceName = operands.PopAsString();
    if (FColorSpaceName.empty())
        return;
    FColorSpace = PDFLookupResource([&] {
        TPDFCustomColorSpacePtr space;
        // The resources are asked first, so a space they define under this name wins over one
        // created from the name alone. An EPDFException in either step leaves the space null, and
        // one in the first also skips the second.
        if (resources)
            space = PDFCast<TPDFCustomColorSpace>(resources->GetColorSpace(FColorSpaceName));
        return space ? space : TPDFCustomColorSpace::CreateColorSpace(FColorSpaceName, resources);
    });
}

void TPDFCustomSetColorSpaceCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    // An unresolved space leaves the interpreter's current one in force.
    if (!FColorSpace)
        return;
    if (IsStroking())
        interpreter.SetColorSpaceForStrokingOperations(FColorSpace.Get());
    else
        interpreter.SetColorSpaceForNonStrokingOperations(FColorSpace.Get());
}

void TPDFCustomSetColorSpaceCommand::Write(std::string& stream, TPDFResources* /*resources*/) const
{
    PDFWriteName(stream, FColorSpaceName);
    stream += ' ';
    stream += GetName();
    stream += '\n';
}

// ---------------------------------------------------------------------------------------

void TPDFCustomSetColorCommand::PopComponents(TPDFCommandOperandStack& operands)
{
    // The whole stack is taken, because the number of components depends on the colour space in
    // force, which is not known here.
    std::vector<double> components(static_cast<size_t>(operands.GetCount()));
    // Filling from the back restores content order: for "0.1 0.2 0.3", 0.3 is popped first and
    // lands in the last slot. An operand that is not a number becomes 0.
    for (auto component = components.rbegin(); component != components.rend(); ++component)
        *component = operands.PopAsSingle();
    FColor = MakePDF<TPDFColor>(std::move(components));
}

void TPDFCustomSetColorCommand::Create(TPDFCommandOperandStack& operands, TPDFResources* /*resources*/)
{
    PopComponents(operands);
}

void TPDFCustomSetColorCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    // The space is set before the colour because in PDF selecting a space resets the colour to its
    // initial value; the other order would lose the colour.
    TPDFCustomColorSpace* space = GetDeviceColorSpace();
    if (IsStroking()) {
        if (space)
            interpreter.SetColorSpaceForStrokingOperations(space);
        interpreter.SetColorForStrokingOperations(FColor.Get());
    } else {
        if (space)
            interpreter.SetColorSpaceForNonStrokingOperations(space);
        interpreter.SetColorForNonStrokingOperations(FColor.Get());
    }
}

void TPDFCustomSetColorCommand::Write(std::string& stream, TPDFResources* /*resources*/) const
{
    WriteComponents(stream, FColor.Get());
    stream += GetName();
    stream += '\n';
}

// ---------------------------------------------------------------------------------------

void TPDFCustomSetColorAdvancedCommand::Create(TPDFCommandOperandStack& operands, TPDFResources* resources)
{
    // The pattern name is on top, so it must come off before the components, or it would be read
    // as a component of 0. "0.5 /P1 scn" gives the name P1 and the single component 0.5; without a
    // name the stack is left alone.
    FPatternName = operands.TryPopLastName();
    PopComponents(operands);
    // PopComponents has just made FColor, so it is not null here. If the lookup fails the pattern
    // stays null, but the name is kept for Write.
    if (!FPatternName.empty() && resources)
        FColor->FPattern = TPDFPtr<TPDFReferencedObject>(
            PDFLookupResource([&] { return resources->GetPattern(FPatternName); }).Get());
}

void TPDFCustomSetColorAdvancedCommand::Write(std::string& stream, TPDFResources* resources) const
{
    WriteComponents(stream, FColor.Get());
    if (!FPatternName.empty()) {
        // Only a pattern that is a TPDFObject can be added to the target resources, which then
        // supply the name to write. In all other cases the name read from the content is written
        // back.
        auto* pattern = FColor ? dynamic_cast<TPDFObject*>(FColor->FPattern.Get()) : nullptr;
        PDFWriteName(stream, resources && pattern ? resources->AddPattern(pattern) : FPatternName);
        stream += ' ';
    }
    stream += GetName();
    stream += '\n';
}

// ---------------------------------------------------------------------------------------

void TPDFCustomSetGrayColorCommand::Create(TPDFCommandOperandStack& operands, TPDFResources* /*resources*/)
{
    // Out-of-range values are held at the ends, so 1.5 becomes 1; a missing operand gives 0, which
    // is black.
    double gray = std::clamp(static_cast<double>(operands.PopAsSingle()), 0.0, 1.0);
    FColor = MakePDF<TPDFColor>(std::vector<double>{gray});
}

// Returning a space here makes the shared Execute select it, so the content needs no colour space
// operator of its own.
TPDFCustomColorSpace* TPDFCustomSetGrayColorCommand::GetDeviceColorSpace() const
{
    return PDFDeviceGrayColorSpace();
}

TPDFCustomColorSpace* TPDFSetRGBColorSpaceForStrokingOperationsCommand::GetDeviceColorSpace() const
{
    return PDFDeviceRGBColorSpace();
}

// Gives the same shared object as the stroking command; only the interpreter calls chosen in
// Execute differ.
TPDFCustomColorSpace* TPDFSetRGBColorSpaceForNonStrokingOperationsCommand::GetDeviceColorSpace() const
{
    return PDFDeviceRGBColorSpace();
}

TPDFCustomColorSpace* TPDFSetCMYKColorSpaceForStrokingOperationsCommand::GetDeviceColorSpace() const
{
    return PDFDeviceCMYKColorSpace();
}

TPDFCustomColorSpace* TPDFSetCMYKColorSpaceForNonStrokingOperationsCommand::GetDeviceColorSpace() const
{
    return PDFDeviceCMYKColorSpace();
}

} // namespace quillan
