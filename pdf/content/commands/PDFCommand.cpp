/*
 * Turns the operators of a content stream into command objects and writes commands and operands
 * back as text. Operands collect on a bounded stack; when an operator arrives, PDFCreateCommand
 * finds its creator in the factory and lets the new command take its operands from the stack.
 * Operands come off last first, so a command has to pop them in reverse of their written order.
 * PDFWriteObject handles the opposite direction for operand objects.
 */
#include "PDFCommand.h"

#include "PDFCommandsColor.h"
#include "PDFCommandsGroup.h"
#include "PDFCommandsPath.h"
#include "PDFCommandsState.h"
#include "PDFCommandsText.h"
#include "PDFCommandsXObject.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>

namespace quillan {

// ---------------------------------------------------------------------------------------
// TPDFCustomCommand

void TPDFCustomCommand::Create(TPDFCommandOperandStack& /*operands*/, TPDFResources* /*resources*/)
{
}

// The default form is the operator alone on its line, which suits commands without operands.
void TPDFCustomCommand::Write(std::string& stream, TPDFResources* /*resources*/) const
{
    stream += GetName();
    stream += '\n';
}

void TPDFCommandList::Write(std::string& stream, TPDFResources* resources) const
{
    for (const TPDFCommandPtr& command : FItems)
        command->Write(stream, resources);
}

// ---------------------------------------------------------------------------------------
// TPDFCommandOperandStack

void TPDFCommandOperandStack::Push(TPDFBasePtr object)
{
    // A full stack drops its oldest entry, so the operands nearest to the operator survive and
    // memory stays bounded however many operands precede it.
    if (FItems.size() >= MaxCount)
        FItems.pop_front();
    FItems.push_back(std::move(object));
}

TPDFBasePtr TPDFCommandOperandStack::PopAsObject()
{
    if (FItems.empty())
        return nullptr;
    TPDFBasePtr object = std::move(FItems.back());
    FItems.pop_back();
    return object;
}

// The top object is removed even when it is not a number, so one call uses up one operand. An
// empty stack also gives 0. After "10 20", the first call returns 20 and the second 10.
float TPDFCommandOperandStack::PopAsSingle()
{
    TPDFBasePtr object = PopAsObject();
    if (!object)
        return 0;
    TPDFBaseType type = object->GetObjectType();
    if (type != otInteger && type != otDouble)
        return 0;
    double value = static_cast<TPDFNumericObject*>(object.Get())->FValue;
    // A real such as 1E999 must not reach a float conversion out of its range.
    if (std::isnan(value))
        return 0;
    return static_cast<float>(std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

int32_t TPDFCommandOperandStack::PopAsInteger()
{
    TPDFBasePtr object = PopAsObject();
    // Only integer objects count here: 3 gives 3, but 3.0 is a real and gives 0, though it is
    // still taken off the stack.
    if (!object || object->GetObjectType() != otInteger)
        return 0;
    return static_cast<TPDFInteger*>(object.Get())->FIntegerValue;
}

std::string TPDFCommandOperandStack::PopAsString()
{
    TPDFBasePtr object = PopAsObject();
    if (!object || (object->GetObjectType() != otString && object->GetObjectType() != otName))
        return {};
    return std::move(static_cast<TPDFString*>(object.Get())->FValue);
}

// Copies the characters of a string or name; an empty result can mean an empty stack, an object of
// another type or an empty text.
TPDFBytes TPDFCommandOperandStack::PopAsBytes()
{
    std::string text = PopAsString();
    return TPDFBytes(text.begin(), text.end());
}

TPDFPtr<TPDFArray> TPDFCommandOperandStack::PopAsArray()
{
    TPDFBasePtr object = PopAsObject();
    if (!object || object->GetObjectType() != otArray)
        return nullptr;
    return TPDFPtr<TPDFArray>(static_cast<TPDFArray*>(object.Get()));
}

// Unlike PopAsString, this leaves the top object in place when it is neither a name nor a string,
// so a command with an optional trailing name can go on to pop its numbers.
std::string TPDFCommandOperandStack::TryPopLastName()
{
    if (FItems.empty())
        return {};
    const TPDFBasePtr& top = FItems.back();
    if (top->GetObjectType() != otString && top->GetObjectType() != otName)
        return {};
    return PopAsString();
}

// ---------------------------------------------------------------------------------------
// TPDFCommandFactory

TPDFCommandFactory::TPDFCommandFactory()
{
    // Registered here rather than by static initialisers in each file: the engine is a static
    // library, and an object file nobody references would be left out with its registrations.
#define QUILLAN_REGISTER_OPERATOR(Class, ...) RegisterCommand<Class>();
    QUILLAN_CONTENT_OPERATORS(QUILLAN_REGISTER_OPERATOR, QUILLAN_REGISTER_OPERATOR)
#undef QUILLAN_REGISTER_OPERATOR
}

const TPDFCommandFactory& TPDFCommandFactory::Instance()
{
    // Built on first use, once even with several threads, and const from then on.
    static const TPDFCommandFactory factory;
    return factory;
}

void TPDFCommandFactory::RegisterCommand(std::string_view name, TPDFCommandCreator creator)
{
    // With emplace, the first registration of a name wins and a later one has no effect.
    FClasses.emplace(std::string(name), creator);
}

TPDFCommandCreator TPDFCommandFactory::FindCommand(std::string_view name) const
{
    auto found = FClasses.find(name);
    return found == FClasses.end() ? nullptr : found->second;
}

std::vector<std::string> TPDFCommandFactory::GetNames() const
{
    std::vector<std::string> names;
    names.reserve(FClasses.size());
    for (const auto& entry : FClasses)
        names.push_back(entry.first);
    // Sorting makes the result independent of the order in which the container yields its entries.
    std::sort(names.begin(), names.end());
    return names;
}

// Gives a command for unregistered and empty operator names too, by falling back to the unknown
// command.
TPDFCommandPtr PDFCreateCommand(std::string_view name, TPDFCommandOperandStack& operands, TPDFResources* resources)
{
    TPDFCommandCreator creator = name.empty() ? nullptr : TPDFCommandFactory::Instance().FindCommand(name);
    if (!creator) {
        // The unknown command takes its operator text from the stack like any operand.
        operands.Push(MakePDF<TPDFString>(std::string(name)));
        creator = TPDFCommandFactory::Instance().FindCommand(TPDFUnknownCommand::ClassName);
    }
    TPDFCommandPtr command(creator());
    // Create runs after the possible Push above, so the unknown command finds its operator text on
    // top of the stack, above the operands.
    command->Create(operands, resources);
    return command;
}

// ---------------------------------------------------------------------------------------
// Writing operands

void PDFWriteObject(std::string& stream, const TPDFBase* object)
{
    // A null pointer is treated as the null object. Arrays and dictionaries call this function
    // again for their elements, so nested operands are written in full.
    switch (object ? object->GetObjectType() : otNull) {
    case otInteger:
    case otDouble:
        PDFWriteNumber(stream, static_cast<const TPDFNumericObject*>(object)->FValue);
        return;
    case otBoolean:
        stream += static_cast<const TPDFBoolean*>(object)->FValue ? "true" : "false";
        return;
    case otName:
        PDFWriteName(stream, static_cast<const TPDFString*>(object)->FValue);
        return;
    case otString:
        PDFWriteBytes(stream, static_cast<const TPDFString*>(object)->FValue);
        return;
    case otArray: {
        const auto* array = static_cast<const TPDFArray*>(object);
        stream += '[';
        for (int i = 0; i < array->Count(); ++i) {
            if (i > 0)
                stream += ' ';
            PDFWriteObject(stream, array->Elements(i));
        }
        stream += ']';
        return;
    }
    case otDictionary: {
        const auto* dictionary = static_cast<const TPDFDictionary*>(object);
        stream += "<<";
        bool first = true;
        for (const auto& [key, value] : dictionary->GetObjects()) {
            if (!first)
                stream += ' ';
            // Cleared after the first pair, so spaces stand between pairs but not before the
            // closing brackets: two entries give the form <</A 1 /B 2>>.
            first = false;
            PDFWriteName(stream, key);
            stream += ' ';
            PDFWriteObject(stream, value.Get());
        }
        stream += ">>";
        return;
    }
    // Types without a case above, such as indirect references and streams, are written as null.
    default:
        stream += "null";
        return;
    }
}

} // namespace quillan
