#pragma once

#include "pdf/content/interpreter/PDFCommandInterpreter.h"
#include "pdf/base/PDFBase.h"
#include "pdf/base/PDFSyntaxWriter.h"
#include "pdf/common/PDFWarnings.h"
#include "pdf/document/PDFParsedContent.h"

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillan {

class TPDFResources;
class TPDFCommandOperandStack;

// One operator of a content stream with its operands already converted and its named
// resources already looked up. A command list can be executed any number of times.
class TPDFCustomCommand : public TPDFBase {
public:
    TPDFBaseType GetObjectType() const override { return otCommand; }

    // The operator text the class is registered under (empty for the unknown command).
    virtual std::string_view GetName() const = 0;
    // Takes the command's operands from the top of the stack (last operand first) and looks
    // up its resources. Missing or mistyped operands give defaults.
    virtual void Create(TPDFCommandOperandStack& operands, TPDFResources* resources);
    virtual void Execute(IPDFCommandInterpreter& interpreter) = 0;
    // Appends the command in content-stream syntax: operands separated by single spaces, then
    // the operator, then a line end. Resources, when given, receive the named objects the
    // command uses.
    virtual void Write(std::string& stream, TPDFResources* resources) const;
};

using TPDFCommandPtr = TPDFPtr<TPDFCustomCommand>;

// Commands in content order; the list holds a reference to each.
class TPDFCommandList : public TPDFParsedContent {
public:
    void Add(TPDFCustomCommand* command) { FItems.emplace_back(command); }
    void Add(TPDFCommandPtr command) { FItems.push_back(std::move(command)); }
    void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    TPDFCustomCommand* Items(int index) const { return FItems.at(static_cast<size_t>(index)).Get(); }

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

    // Writes every command in order.
    void Write(std::string& stream, TPDFResources* resources) const;

private:
    std::vector<TPDFCommandPtr> FItems;
};

using TPDFCommandListPtr = TPDFPtr<TPDFCommandList>;

// The text of an operator as read; it never reaches a command list.
class TPDFCommandName : public TPDFString {
public:
    using TPDFString::TPDFString;
    TPDFBaseType GetObjectType() const override { return otCommandName; }
};

// The operands read since the last operator. Operands a command does not take stay for the
// next one. The stack is bounded: past MaxCount operands the oldest is dropped, since an
// operator only ever takes operands from the top.
class TPDFCommandOperandStack {
public:
    static constexpr size_t MaxCount = 100000;

    void Push(TPDFBasePtr object);
    // The top object, none when the stack is empty.
    TPDFBasePtr PopAsObject();
    // An integer or a real as a 32-bit float (clamped to its range); anything else, or an
    // empty stack, gives 0.
    float PopAsSingle();
    // Only an integer gives its value; a real (even 1.0), anything else or nothing gives 0.
    int32_t PopAsInteger();
    // The text of a name or string; empty for anything else.
    std::string PopAsString();
    // PopAsString as bytes.
    TPDFBytes PopAsBytes();
    // The array, or none when the top is anything else.
    TPDFPtr<TPDFArray> PopAsArray();
    // The text of a name or string on top, which is popped; otherwise the stack is left as it
    // was and the text is empty.
    std::string TryPopLastName();
    void Clear() { FItems.clear(); }
    int GetCount() const { return static_cast<int>(FItems.size()); }

private:
    std::deque<TPDFBasePtr> FItems;
};

// Makes a fresh command of one class.
using TPDFCommandCreator = TPDFCustomCommand* (*)();

// The registry of operator classes, keyed by exact (case-sensitive) operator text. Filled
// once on first use and read-only afterwards, so any thread may look up.
class TPDFCommandFactory {
public:
    static const TPDFCommandFactory& Instance();

    // The class registered under the text; none when unknown.
    TPDFCommandCreator FindCommand(std::string_view name) const;
    // The registered operator texts.
    std::vector<std::string> GetNames() const;

    // Used while the registry is being filled.
    void RegisterCommand(std::string_view name, TPDFCommandCreator creator);
    template <class T>
    void RegisterCommand()
    {
        RegisterCommand(T::ClassName, []() -> TPDFCustomCommand* { return new T(); });
    }

private:
    TPDFCommandFactory();

    struct THash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, TPDFCommandCreator, THash, std::equal_to<>> FClasses;
};

// The command of the operator, made from the operands and resources. An unknown operator
// gives a TPDFUnknownCommand carrying its text, and the whole stack is cleared.
TPDFCommandPtr PDFCreateCommand(std::string_view name, TPDFCommandOperandStack& operands, TPDFResources* resources);

// Numbers, strings, names, booleans, null, arrays and dictionaries; anything else as null.
void PDFWriteObject(std::string& stream, const TPDFBase* object);

// Operators whose operands are a fixed number of reals.
template <int N>
class TPDFCustomRealsCommand : public TPDFCustomCommand {
public:
    // Pops the reals, last operand first, into content order.
    void Create(TPDFCommandOperandStack& operands, TPDFResources* /*resources*/) override
    {
        for (int i = N - 1; i >= 0; --i)
            FValues[i] = operands.PopAsSingle();
    }
    void Write(std::string& stream, TPDFResources* /*resources*/) const override
    {
        for (float value : FValues) {
            PDFWriteNumber(stream, value);
            stream += ' ';
        }
        stream += GetName();
        stream += '\n';
    }

    float FValues[N] = {};
};

// A resource the content names, found by the lookup. A resource whose object cannot be built
// (a damaged dictionary) counts as missing, so that the rest of the content still draws.
template <class TLookup>
auto PDFLookupResource(TLookup&& lookup) -> decltype(lookup())
{
    try {
        return lookup();
    } catch (const EPDFException& error) {
        PDFWarn("resource", error);
    }
    return {};
}

} // namespace quillan
