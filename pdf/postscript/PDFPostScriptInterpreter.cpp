/*
 * Runs PostScript by passing objects one at a time to ExecuteObject, which executes operators and
 * pushes operands on a bounded stack. Text is read through a file parser, procedures and lists are
 * run element by element, and a process-wide factory turns names into operators. Nested runs share
 * one depth counter and one operation budget, which the outermost run resets. Arrays and
 * dictionaries must be handed to AdoptComposite when they are made, because the interpreter breaks
 * reference cycles among them by emptying them when it ends.
 */
#include "PDFPostScriptInterpreter.h"
#include "pdf/common/PDFScopeGuard.h"

#include "PDFPostScriptFileParser.h"

#include <algorithm>

namespace quillan {

void PDFRegisterPostScriptOperators(TPDFPostScriptOperatorFactory& factory);

void TPDFPostScriptStack::Push(TPDFBasePtr object)
{
    if (FCount >= MaxCount)
        throw EPDFPostScriptException("The PostScript operand stack is full.");
    // FList keeps its vacated slots, so its size can exceed FCount: after three pushes and one pop
    // it has three slots while FCount is 2, and the next push fills slot 2 again.
    if (FCount < static_cast<int>(FList.size()))
        FList[static_cast<size_t>(FCount)] = std::move(object);
    else
        FList.push_back(std::move(object));
    ++FCount;
}

TPDFBasePtr TPDFPostScriptStack::Pop()
{
    if (FCount == 0)
        return nullptr;
    --FCount;
    // The slot gives its object up, so that a popped value does not live on in the stack.
    return std::move(FList[static_cast<size_t>(FCount)]);
}

TPDFBasePtr TPDFPostScriptStack::PeekAtIndex(int index) const
{
    if (index < 0 || index >= FCount)
        return nullptr;
    return FList[static_cast<size_t>(FCount - 1 - index)];
}

void TPDFPostScriptStack::Exchange()
{
    if (FCount >= 2)
        std::swap(FList[static_cast<size_t>(FCount - 1)], FList[static_cast<size_t>(FCount - 2)]);
}

void TPDFPostScriptStack::Clear()
{
    FList.clear();
    FCount = 0;
}

TPDFPostScriptOperatorFactory& TPDFPostScriptOperatorFactory::Instance()
{
    // The registry is never deleted, so it stays usable while other static objects are destroyed.
    // The instance is passed on for registration because calling Instance() from inside this
    // initializer would enter the unfinished initialization again.
    static TPDFPostScriptOperatorFactory* factory = [] {
        auto* instance = new TPDFPostScriptOperatorFactory;
        PDFRegisterPostScriptOperators(*instance);
        return instance;
    }();
    return *factory;
}

void TPDFPostScriptOperatorFactory::RegisterOperator(std::string name, TCreator creator)
{
    std::lock_guard lock(FLock);
    FCreators.insert_or_assign(std::move(name), std::move(creator));
}

void TPDFPostScriptOperatorFactory::UnregisterOperator(std::string_view name)
{
    std::lock_guard lock(FLock);
    if (auto found = FCreators.find(name); found != FCreators.end())
        FCreators.erase(found);
}

bool TPDFPostScriptOperatorFactory::IsRegistered(std::string_view name) const
{
    std::lock_guard lock(FLock);
    return FCreators.find(name) != FCreators.end();
}

TPDFPostScriptOperatorPtr TPDFPostScriptOperatorFactory::CreateOperator(std::string_view name) const
{
    // The creator is copied under the lock and called after its release: FLock is not recursive,
    // so a creator that used the factory itself would otherwise block.
    TCreator creator;
    {
        std::lock_guard lock(FLock);
        if (auto found = FCreators.find(name); found != FCreators.end())
            creator = found->second;
    }
    if (creator)
        return creator();
    return MakePDF<TPDFPostScriptGetDictionaryElementOperator>(std::string(name));
}

// One level of execution: the outermost level starts a fresh operation budget.
class TPDFPostScriptRunScope {
public:
    explicit TPDFPostScriptRunScope(TPDFPostScriptInterpreter& interpreter) : FInterpreter(interpreter)
    {
        // The check comes before the increment: a constructor that throws gets no destructor call,
        // so FDepth would otherwise stay one too high.
        if (FInterpreter.FDepth >= TPDFPostScriptInterpreter::MaxExecutionDepth)
            throw EPDFPostScriptException("PostScript procedures are nested too deeply.");
        if (FInterpreter.FDepth++ == 0)
            FInterpreter.FOperationCount = 0;
    }
    ~TPDFPostScriptRunScope() { --FInterpreter.FDepth; }

private:
    TPDFPostScriptInterpreter& FInterpreter;
};

TPDFPostScriptInterpreter::TPDFPostScriptInterpreter()
    : FFontDirectory(MakePDF<TPDFPostScriptDictionary>()),
      FSystemDictionary(MakePDF<TPDFPostScriptDictionary>()),
      FUserDictionary(MakePDF<TPDFPostScriptDictionary>())
{
    // A program can put these into themselves as well.
    AdoptComposite(FFontDirectory);
    AdoptComposite(FSystemDictionary);
    AdoptComposite(FUserDictionary);
}

TPDFPostScriptInterpreter::~TPDFPostScriptInterpreter()
{
    // FStack and the dictionary members still hold references at this point. They are destroyed
    // after this body and find the composites already emptied, cycles included.
    ReleaseComposites();
}

void TPDFPostScriptInterpreter::AdoptComposite(const TPDFBasePtr& object)
{
    if (FComposites.size() >= FCompositeSweepCount) {
        // Objects no program value refers to any more go now, so that a run that makes many
        // short-lived arrays keeps no more of them than it has in use.
        std::vector<TPDFBasePtr> kept;
        kept.reserve(FComposites.size());
        for (TPDFBasePtr& composite : FComposites)
            if (composite->GetReferenceCount() > 1)
                kept.push_back(std::move(composite));
        std::swap(FComposites, kept);
        kept.clear();
        // Doubling keeps the cost of sweeping in proportion to the objects added: 600 survivors
        // put the next sweep at 1200, 100 survivors at the minimum of 1024. An array nested in one
        // dropped here may have to wait for the next sweep.
        FCompositeSweepCount = std::max(MinCompositeSweepCount, 2 * FComposites.size());
    }
    // An explicit list replaces recursion, so deep nesting uses no call stack. Nothing marks
    // visited objects: one that held itself would keep this loop going forever, so composites are
    // adopted when new, before the program can change them.
    std::vector<TPDFBase*> pending{object.Get()};
    while (!pending.empty()) {
        TPDFBase* current = pending.back();
        pending.pop_back();
        if (auto* array = dynamic_cast<TPDFPostScriptArray*>(current)) {
            FComposites.emplace_back(array);
            for (const TPDFBasePtr& element : array->FElements)
                pending.push_back(element.Get());
        } else if (auto* dictionary = dynamic_cast<TPDFPostScriptDictionary*>(current)) {
            FComposites.emplace_back(dictionary);
            for (const TPDFPostScriptDictionaryEntry& entry : dictionary->FItems)
                pending.push_back(entry.FValue.Get());
        }
    }
}

void TPDFPostScriptInterpreter::ReleaseComposites()
{
    std::vector<TPDFBasePtr> composites = std::move(FComposites);
    FComposites.clear();
    FCompositeSweepCount = MinCompositeSweepCount;
    // Every one is still held here while the others are emptied, so none is destroyed in the
    // middle of this and no chain of them is destroyed recursively.
    for (const TPDFBasePtr& composite : composites) {
        if (auto* array = dynamic_cast<TPDFPostScriptArray*>(composite.Get())) {
            std::vector<TPDFBasePtr> elements = std::move(array->FElements);
            array->FElements.clear();
        } else if (auto* dictionary = dynamic_cast<TPDFPostScriptDictionary*>(composite.Get())) {
            dictionary->Clear();
        }
    }
}

void TPDFPostScriptInterpreter::ChargeOperations(int64_t count)
{
    // The budget may be used up exactly: by default 2000000 operations pass and the next one
    // raises. The count then stays above the limit, which is what GetRanOutOfOperations reports,
    // until an outermost run resets it.
    FOperationCount += count;
    if (FOperationCount > FMaxOperationCount)
        throw EPDFPostScriptException("The PostScript program runs too long.");
}

void TPDFPostScriptInterpreter::ExecuteObject(TPDFBase* object)
{
    if (!object)
        return;
    ChargeOperations(1);
    if (auto* op = dynamic_cast<TPDFPostScriptOperator*>(object)) {
        // The operator may replace the element that holds it (put); it lives until it is done.
        TPDFPostScriptOperatorPtr keep(op);
        op->Execute(*this);
    } else if (!dynamic_cast<TPDFPostScriptComment*>(object)) {
        FStack.Push(TPDFBasePtr(object));
    }
}

void TPDFPostScriptInterpreter::Execute(const TPDFPostScriptArray* procedure)
{
    if (!procedure)
        return;
    TPDFPostScriptRunScope scope(*this);
    // A running procedure may drop or overwrite the last other reference to itself, so it is held
    // here, and so is the element being executed.
    TPDFPtr<const TPDFPostScriptArray> keep(procedure);
    for (int i = 0; i < procedure->Count(); ++i) {
        TPDFBasePtr element(procedure->Elements(i));
        ExecuteObject(element.Get());
    }
}

void TPDFPostScriptInterpreter::Execute(const std::vector<TPDFBasePtr>& objects)
{
    TPDFPostScriptRunScope scope(*this);
    for (const TPDFBasePtr& object : objects)
        ExecuteObject(object.Get());
}

void TPDFPostScriptInterpreter::Execute(std::string_view data)
{
    TPDFPostScriptRunScope scope(*this);
    auto parser = std::make_shared<TPDFPostScriptFileParser>(std::string(data));
    auto file = MakePDF<TPDFPostScriptFile>();
    file->FParser = parser;
    std::shared_ptr<TPDFPostScriptFileParser> previousParser = std::exchange(FParser, parser);
    TPDFPtr<TPDFPostScriptFile> previousFile = std::exchange(FFile, file);
    bool previousClosed = std::exchange(FFileIsClosed, false);
    auto restore = [&] {
        // A file object kept by the program no longer reads once its run is over.
        file->FParser.reset();
        FParser = previousParser;
        FFile = previousFile;
        FFileIsClosed = previousClosed;
    };
    // The guard is declared after the locals that restore uses, so it runs while they still exist.
    // Putting back the outer parser and closed flag lets a nested run close its own data without
    // ending the run around it.
    TPDFScopeGuard restoreAtEnd(restore);
    while (!FFileIsClosed && !parser->GetEOF()) {
        int64_t position = parser->GetCurrentPosition();
        TPDFBasePtr object = parser->ReadNextObject();
        if (!object)
            break;
        AdoptComposite(object);
        ExecuteObject(object.Get());
        // If the position has not moved, the same data could be read forever, so the run ends. The
        // test follows execution because an operator may itself have read from the parser.
        if (parser->GetCurrentPosition() == position)
            break;
    }
}

void TPDFPostScriptInterpreter::ExecuteProcedure(TPDFBase* object)
{
    if (auto* procedure = dynamic_cast<TPDFPostScriptArray*>(object)) {
        Execute(procedure);
    } else {
        // An operator found by name may find itself again: the depth bound covers it too.
        TPDFPostScriptRunScope scope(*this);
        ExecuteObject(object);
    }
}

TPDFPostScriptDictionary* TPDFPostScriptInterpreter::GetCurrentDictionary() const
{
    return FDictionaryStack.empty() ? nullptr : FDictionaryStack.back().Get();
}

bool TPDFPostScriptInterpreter::FindValue(std::string_view key, TPDFBasePtr& value) const
{
    for (const auto& dictionary : FDictionaryStack)
        if (dictionary && dictionary->TryGetValue(key, value))
            return true;
    return FUserDictionary->TryGetValue(key, value);
}

TPDFBasePtr TPDFPostScriptInterpreter::CreateFontProgram(TPDFPostScriptDictionary* dictionary)
{
    return TPDFBasePtr(dictionary);
}

bool TPDFPostScriptInterpreter::IsFontProgram(const TPDFBase* object) const
{
    return dynamic_cast<const TPDFPostScriptFontProgram*>(object) != nullptr;
}

} // namespace quillan
