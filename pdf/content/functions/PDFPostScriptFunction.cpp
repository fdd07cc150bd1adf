#include "PDFPostScriptFunction.h"

#include "pdf/postscript/PDFPostScriptFileParser.h"

#include "pdf/common/PDFExceptions.h"

namespace quillan {

void TPDFPostScriptCalculatorFunction::Read(TPDFDictionary* dictionary, const std::string& data)
{
    TPDFCustomFunction::Read(dictionary, data);
    FCode += data;
    // The program is parsed now rather than on first use, so that a damaged one makes no
    // function at all instead of failing in the middle of drawing.
    TPDFPostScriptFileParser parser;
    std::vector<TPDFBasePtr> objects = parser.Read(FCode, 0);
    TPDFPtr<TPDFPostScriptArray> procedure;
    for (const TPDFBasePtr& object : objects) {
        if (dynamic_cast<TPDFPostScriptComment*>(object.Get()))
            continue;
        if (procedure)
            TPDFUtils::Abort();
        procedure = dynamic_cast<TPDFPostScriptArray*>(object.Get());
        if (!procedure)
            TPDFUtils::Abort();
    }
    if (!procedure)
        TPDFUtils::Abort();
    FProgram = procedure->FElements;
    FInterpreter = std::make_unique<TPDFPostScriptInterpreter>();
    FInterpreter->FMaxOperationCount = MaxOperationCount;
    // put can make the program's own procedures hold themselves; the interpreter breaks such
    // cycles when it goes, with the function.
    for (const TPDFBasePtr& object : FProgram)
        FInterpreter->AdoptComposite(object);
    FCompiled = TPDFCalculatorProgram::Compile(FProgram, MaxOperationCount);
}

std::vector<double> TPDFPostScriptCalculatorFunction::PerformTransformation(const std::vector<double>& arguments)
{
    size_t outputs = FRanges.size();
    std::vector<double> results(outputs, PDFInvalidValue);
    if (FTooLong.load(std::memory_order_relaxed))
        return results;
    if (FCompiled) {
        switch (FCompiled->Run(arguments, results)) {
        case TPDFCalculatorProgram::TResult::rOk:
            return results;
        case TPDFCalculatorProgram::TResult::rTooLong: {
            std::lock_guard lock(FLock);
            FInterpreter.reset();
            FTooLong = true;
            [[fallthrough]];
        }
        case TPDFCalculatorProgram::TResult::rFailed:
            results.assign(outputs, PDFInvalidValue);
            return results;
        case TPDFCalculatorProgram::TResult::rUnsupported:
            results.assign(outputs, PDFInvalidValue);
            break;
        }
    }
    std::lock_guard lock(FLock);
    if (!FInterpreter)
        return results;
    TPDFPostScriptStack& stack = FInterpreter->FStack;
    try {
        for (double argument : arguments)
            stack.Push(MakePDF<TPDFDouble>(argument));
        FInterpreter->Execute(FProgram);
        for (size_t i = outputs; i-- > 0;) {
            TPDFBasePtr value = stack.Pop();
            if (PDFIsPostScriptNumber(value.Get()))
                results[i] = value->GetDoubleValue();
        }
    } catch (const EPDFException&) {
        // The language would stop with an error here; the function yields no values.
        results.assign(outputs, PDFInvalidValue);
        // A program without loops that ran out of steps is too long for any input: running it
        // again for every sample of a shading would only take the same time over.
        if (FInterpreter->GetRanOutOfOperations()) {
            FInterpreter.reset();
            FTooLong = true;
            return results;
        }
    }
    stack.Clear();
    FInterpreter->FDictionaryStack.clear();
    return results;
}

bool TPDFPostScriptCalculatorFunction::IsSameData(const TPDFCustomFunction& other) const
{
    return FCode == static_cast<const TPDFPostScriptCalculatorFunction&>(other).FCode;
}

void TPDFPostScriptGrayToCMYKColorFunction::Read(TPDFDictionary* dictionary, const std::string& data)
{
    // The program is known: it needs no interpreter.
    TPDFCustomFunction::Read(dictionary, data);
    FCode = data;
}

std::vector<double> TPDFPostScriptGrayToCMYKColorFunction::PerformTransformation(const std::vector<double>& arguments)
{
    if (arguments.size() != 1)
        return std::vector<double>(FRanges.size(), PDFInvalidValue);
    return {0, 0, 0, arguments[0]};
}

} // namespace quillan
