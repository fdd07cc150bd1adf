#pragma once

#include "PDFPostScriptObjects.h"

#include "pdf/common/PDFExceptions.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

class TPDFPostScriptFileParser;
class TPDFPostScriptInterpreter;

// A run that cannot go on: a division by zero, a result that is no number, the operand stack
// or the operation budget exhausted, procedures nested too deeply.
class EPDFPostScriptException : public EPDFException {
public:
    using EPDFException::EPDFException;
};

// The operand stack.
class TPDFPostScriptStack {
public:
    // More operands than this stop the run.
    static constexpr int MaxCount = 10000;

    // Raises EPDFPostScriptException when the stack is full.
    void Push(TPDFBasePtr object);
    // The top, taken off; none when empty.
    TPDFBasePtr Pop();
    TPDFBasePtr Peek() const { return PeekAtIndex(0); }
    // The element index places below the top (0 = top); none when out of range.
    TPDFBasePtr PeekAtIndex(int index) const;
    // Swaps the top two when there are two.
    void Exchange();
    void Clear();
    int Count() const { return FCount; }

    std::vector<TPDFBasePtr> FList;
    int FCount = 0;
};

// An operator of the language; the parser makes one for each bare token.
class TPDFPostScriptOperator : public TPDFBase {
public:
    virtual void Execute(TPDFPostScriptInterpreter& interpreter) = 0;
    virtual std::string GetName() const = 0;
};

using TPDFPostScriptOperatorPtr = TPDFPtr<TPDFPostScriptOperator>;

// Any token that names no registered operator: it does nothing when executed.
class TPDFPostScriptGetDictionaryElementOperator : public TPDFPostScriptOperator {
public:
    explicit TPDFPostScriptGetDictionaryElementOperator(std::string key = {}) : FKey(std::move(key)) {}
    void Execute(TPDFPostScriptInterpreter& /*interpreter*/) override {}
    std::string GetName() const override { return FKey; }

    std::string FKey;
};

// The operator registry of the process: operator name to operator class.
class TPDFPostScriptOperatorFactory {
public:
    using TCreator = std::function<TPDFPostScriptOperatorPtr()>;

    // The registry, filled with the standard operators on first use.
    static TPDFPostScriptOperatorFactory& Instance();

    void RegisterOperator(std::string name, TCreator creator);
    template <class T>
    void RegisterOperator(std::string name)
    {
        RegisterOperator(std::move(name), [] { return TPDFPostScriptOperatorPtr(MakePDF<T>()); });
    }
    void UnregisterOperator(std::string_view name);
    bool IsRegistered(std::string_view name) const;
    // A new instance of the operator; a TPDFPostScriptGetDictionaryElementOperator for a name
    // that is not registered.
    TPDFPostScriptOperatorPtr CreateOperator(std::string_view name) const;

private:
    mutable std::mutex FLock;
    std::map<std::string, TCreator, std::less<>> FCreators;
};

// Runs PostScript: the operand stack, the dictionary stack and the three fixed dictionaries.
// It reaches nothing outside its own data: the only file is the in-memory data it is given.
class TPDFPostScriptInterpreter {
public:
    // Objects one run may execute (loop bodies count each time); a run beyond it stops.
    static constexpr int64_t MaxOperationCount = 2000000;
    // How deeply procedures may run procedures.
    static constexpr int MaxExecutionDepth = 100;

    TPDFPostScriptInterpreter();
    virtual ~TPDFPostScriptInterpreter();
    TPDFPostScriptInterpreter(const TPDFPostScriptInterpreter&) = delete;
    TPDFPostScriptInterpreter& operator=(const TPDFPostScriptInterpreter&) = delete;

    // Runs the elements of a procedure.
    void Execute(const TPDFPostScriptArray* procedure);
    // Runs a list of parsed objects.
    void Execute(const std::vector<TPDFBasePtr>& objects);
    // Reads the data with a new file parser and runs object by object until closefile closes
    // it or the data ends.
    void Execute(std::string_view data);
    // Runs an operator (a comment does nothing); pushes anything else.
    void ExecuteObject(TPDFBase* object);
    // Runs a value found by name: a procedure's elements, or the object itself.
    void ExecuteProcedure(TPDFBase* object);

    // Counts work against the run's budget; raises EPDFPostScriptException beyond it.
    void ChargeOperations(int64_t count);

    // The top of the dictionary stack, none when it is empty.
    TPDFPostScriptDictionary* GetCurrentDictionary() const;
    // The value of the key in the dictionary stack from the bottom upward, then userdict.
    bool FindValue(std::string_view key, TPDFBasePtr& value) const;

    // The program definefont makes of a font dictionary; the font reader supplies its own.
    // Without one the dictionary itself stands for the font.
    virtual TPDFBasePtr CreateFontProgram(TPDFPostScriptDictionary* dictionary);
    // Whether the object is a font program made by CreateFontProgram.
    virtual bool IsFontProgram(const TPDFBase* object) const;

    TPDFPostScriptStack FStack;
    std::vector<TPDFPtr<TPDFPostScriptDictionary>> FDictionaryStack;
    TPDFPtr<TPDFPostScriptDictionary> FFontDirectory;
    TPDFPtr<TPDFPostScriptDictionary> FSystemDictionary;
    TPDFPtr<TPDFPostScriptDictionary> FUserDictionary;
    // The file being read, none outside Execute(data).
    std::shared_ptr<TPDFPostScriptFileParser> FParser;
    // The object currentfile pushes for FParser.
    TPDFPtr<TPDFPostScriptFile> FFile;
    bool FFileIsClosed = false;
    // The budget of one run; a caller that runs programs very often (a function evaluated
    // per pixel) sets a smaller one.
    int64_t FMaxOperationCount = MaxOperationCount;

    // Whether the last run stopped because it used up its budget.
    bool GetRanOutOfOperations() const { return FOperationCount > FMaxOperationCount; }

    // Takes charge of a new array or dictionary and of the arrays nested in it, as the parser
    // or an operator made them (a tree, no object met twice). A program can make such objects
    // hold themselves (a dictionary defined in itself, an array put into itself), which
    // counting references never frees: the interpreter empties every one it took charge of
    // when it ends. Other objects are left alone.
    void AdoptComposite(const TPDFBasePtr& object);
    // Empties the arrays and dictionaries taken in charge and lets them go. Whatever must
    // outlive the interpreter is copied out of them before.
    void ReleaseComposites();

private:
    friend class TPDFPostScriptRunScope;
    int FDepth = 0;
    int64_t FOperationCount = 0;
    static constexpr size_t MinCompositeSweepCount = 1024;
    std::vector<TPDFBasePtr> FComposites;
    // The count at which objects that only FComposites still holds are let go.
    size_t FCompositeSweepCount = MinCompositeSweepCount;
};

} // namespace quillan
