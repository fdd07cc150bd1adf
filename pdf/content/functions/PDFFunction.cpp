/*
 * Turns document objects into function objects and gives them the shared evaluation and comparison
 * steps. Parse sets up a state for the thread, and DoParse resolves the object, picks the class by
 * FunctionType and lets it read itself; nested functions come back in through
 * PDFParseNestedFunction and share that state. Format errors raise inside this tree and become a
 * warning and a null result in Parse. Evaluation goes through CreateTransformedComponents, which
 * clips around the PerformTransformation of the class.
 */
#include "PDFFunction.h"
#include "pdf/common/PDFWarnings.h"

#include "PDFExponentialFunction.h"
#include "PDFPostScriptFunction.h"
#include "PDFPredefinedFunctions.h"
#include "PDFSampledFunction.h"
#include "PDFStitchingFunction.h"

#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/common/PDFExceptions.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <typeinfo>

namespace quillan {

namespace {

// What one top-level Parse has done so far. A stitching function parses its sub-functions
// through the same state, so that a file cannot drive the reading deeper, wider or round in
// circles.
struct TFunctionParseState {
    TPDFDocumentRepository* Repository = nullptr;
    // Depth falls again when a function has been read; Count never does, so it also limits wide
    // trees.
    int Depth = 0;
    int Count = 0;
    // The object numbers of the functions being read, outermost first.
    std::vector<int32_t> Path;
};

// Points to a local variable of the running Parse, so it must be reset before that call returns.
thread_local TFunctionParseState* CurrentParseState = nullptr;

// Lives as long as one function is being read. The constructor makes its checks before it changes
// Path or Depth, because the destructor does not run when a constructor raises.
class TFunctionDepthGuard {
public:
    TFunctionDepthGuard(TFunctionParseState& state, int32_t number) : FState(state), FNumber(number)
    {
        // Depth 0 to 15 passes, giving 16 levels; the 4097th function of one Parse raises.
        if (++FState.Count > TPDFCustomFunction::MaxFunctionCount || FState.Depth >= TPDFCustomFunction::MaxNestingDepth)
            TPDFUtils::Abort();
        if (FNumber != PDFInvalidValue) {
            // If function 7 contains 9 and 9 contains 7 again, Path is {7, 9} and the second 7
            // raises. Two siblings may share function 9, since its number is popped after the
            // first reading.
            if (std::find(FState.Path.begin(), FState.Path.end(), FNumber) != FState.Path.end())
                TPDFUtils::Abort();
            FState.Path.push_back(FNumber);
        }
        ++FState.Depth;
    }
    ~TFunctionDepthGuard()
    {
        --FState.Depth;
        if (FNumber != PDFInvalidValue)
            FState.Path.pop_back();
    }

private:
    TFunctionParseState& FState;
    int32_t FNumber;
};

// For an input of 0.3 this program leaves 0 0 0 0.3 on the stack.
const char* const GrayToCMYKProgram1 = "{dup 0 mul exch dup 0 mul exch dup 0 mul exch 1 mul }";
const char* const GrayToCMYKProgram2 =
    "{1.000000 2 1 roll 1.000000 2 1 roll 1.000000 2 1 roll 0 index 1.000000 \\ncvr exch sub 2 1 roll 5 -1 roll "
    "1.000000 cvr exch sub 5 1 \\nroll 4 -1 roll 1.000000 cvr exch sub 4 1 roll 3 -1 roll 1.000000 \\ncvr exch sub "
    "3 1 roll 2 -1 roll 1.000000 cvr exch sub 2 1 \\nroll pop }";

// The parse proper; format errors raise. Used for the outer function and for sub-functions.
TPDFCustomFunctionPtr DoParse(TFunctionParseState& state, TPDFBase* object)
{
    if (!object)
        return nullptr;
    TPDFBasePtr resolved(object);
    int32_t number = PDFInvalidValue;
    if (object->GetObjectType() == otIndirectReference) {
        number = object->FNumber;
        if (!state.Repository || number == PDFInvalidValue)
            return nullptr;
        resolved = state.Repository->ResolveObject(number);
        // A reference is followed one step; one that leads to another reference counts as no
        // function.
        if (!resolved || resolved->GetObjectType() == otIndirectReference)
            return nullptr;
    } else if (object->FNumber != PDFInvalidValue && object->FNumber > 0) {
        number = object->FNumber;
    }

    TPDFDictionary* dictionary = nullptr;
    TPDFStream* stream = nullptr;
    switch (resolved->GetObjectType()) {
    case otStream:
        stream = static_cast<TPDFStream*>(resolved.Get());
        dictionary = stream->GetDictionary();
        break;
    case otDictionary:
        dictionary = static_cast<TPDFDictionary*>(resolved.Get());
        // A dictionary passed without its stream still leads to the data through this link.
        stream = dictionary->FStreamRef;
        break;
    case otName:
        if (static_cast<TPDFName*>(resolved.Get())->FValue == "Identity") {
            auto identity = MakePDF<TPDFIdentityFunction>();
            identity->SetRepository(state.Repository);
            return identity;
        }
        return nullptr;
    default:
        return nullptr;
    }
    if (!dictionary)
        return nullptr;
    // The number is what detects circles. A function without one is held back by Depth and Count
    // alone.
    if (number == PDFInvalidValue && dictionary->FNumber != PDFInvalidValue && dictionary->FNumber > 0)
        number = dictionary->FNumber;

    TFunctionDepthGuard guard(state, number);
    std::string data = stream ? stream->GetUncompressedData() : std::string();

    TPDFCustomFunctionPtr function;
    switch (dictionary->GetInteger("FunctionType")) {
    case 0:
        function = MakePDF<TPDFSampledFunction>();
        break;
    case 2:
        function = MakePDF<TPDFExponentialInterpolationFunction>();
        break;
    case 3:
        function = MakePDF<TPDFStitchingFunction>();
        break;
    case 4:
        // The text must match exactly; a program that differs by one space runs in the calculator.
        if (data == GrayToCMYKProgram1 || data == GrayToCMYKProgram2)
            function = MakePDF<TPDFPostScriptGrayToCMYKColorFunction>();
        else
            function = MakePDF<TPDFPostScriptCalculatorFunction>();
        break;
    default:
        return nullptr;
    }
    // Repository and number are set before Read, which looks up entries through the function
    // itself.
    function->SetRepository(state.Repository);
    function->FNumber = number;
    function->Read(dictionary, data);
    // Checked after Read, so that the data can be judged against the fields just filled. A failure
    // here gives null without a warning, unlike an error raised in Read.
    if (!function->IsValidData(data))
        return nullptr;
    return function;
}

} // namespace

// Reads a sub-function within the Parse that is running on this thread (or as a Parse of its
// own when there is none); format errors raise.
TPDFCustomFunctionPtr PDFParseNestedFunction(TPDFDocumentRepository* repository, TPDFBase* object)
{
    // The running state brings its own repository, so the argument counts only when no Parse is
    // under way.
    if (CurrentParseState)
        return DoParse(*CurrentParseState, object);
    TFunctionParseState state;
    state.Repository = repository;
    CurrentParseState = &state;
    try {
        TPDFCustomFunctionPtr function = DoParse(state, object);
        CurrentParseState = nullptr;
        return function;
    } catch (...) {
        // Cleared on this path too, or the pointer would outlive the local state it refers to.
        CurrentParseState = nullptr;
        throw;
    }
}

TPDFCustomFunctionPtr TPDFCustomFunction::Parse(TPDFDocumentRepository* repository, TPDFBase* object)
{
    TFunctionParseState state;
    state.Repository = repository;
    // A Parse started inside another gets fresh limits; the outer state is kept and put back at
    // the end.
    TFunctionParseState* previous = CurrentParseState;
    CurrentParseState = &state;
    TPDFCustomFunctionPtr function;
    try {
        function = DoParse(state, object);
    } catch (const std::exception& error) {
        PDFWarn("function", error);
        // A damaged function is no function: the caller falls back as for a missing one.
        function = nullptr;
    }
    CurrentParseState = previous;
    return function;
}

bool TPDFCustomFunction::IsValidData(const std::string& /*data*/) const
{
    return true;
}

std::vector<double> TPDFCustomFunction::PerformTransformation(const std::vector<double>& arguments)
{
    return arguments;
}

std::vector<TPDFRange> TPDFCustomFunction::ReadRanges(TPDFArray* array, bool orderPairs)
{
    std::vector<TPDFRange> ranges;
    if (!array)
        return ranges;
    for (int i = 0; i + 1 < array->Count(); i += 2) {
        double first = TPDFUtils::ConvertToDouble(array->Elements(i));
        double second = TPDFUtils::ConvertToDouble(array->Elements(i + 1));
        if (!std::isfinite(first) || !std::isfinite(second))
            TPDFUtils::Abort();
        // std::clamp needs Min <= Max, so a pair written as 1 0 becomes 0 to 1. With orderPairs
        // false the pair stays as written.
        if (orderPairs && first > second)
            std::swap(first, second);
        ranges.push_back({first, second});
    }
    return ranges;
}

std::vector<TPDFRange> TPDFCustomFunction::ReadRanges(TPDFDictionary* dictionary, const char* key) const
{
    TPDFBasePtr value;
    // An entry that is not an array counts as missing, which is an error for Domain but not always
    // for Range.
    if (!GetObject(key, dictionary, value) || !value || value->GetObjectType() != otArray)
        return {};
    return ReadRanges(static_cast<TPDFArray*>(value.Get()), true);
}

void TPDFCustomFunction::Read(TPDFDictionary* dictionary, const std::string& /*data*/)
{
    FDomain = ReadRanges(dictionary, "Domain");
    // Without a domain the number of inputs is unknown: no caller could use the function.
    if (FDomain.empty() || FDomain.size() > static_cast<size_t>(MaxInputCount))
        TPDFUtils::Abort();
    FRanges = ReadRanges(dictionary, "Range");
    if (FRanges.size() > static_cast<size_t>(MaxOutputCount))
        TPDFUtils::Abort();
    if (FRanges.empty() && NeedCheckEmptyRanges())
        TPDFUtils::Abort();
}

std::vector<double> TPDFCustomFunction::CreateTransformedComponents(const std::vector<double>& arguments)
{
    std::vector<double> clipped = arguments;
    // With the wrong number of arguments nothing is clipped, and PerformTransformation has to cope
    // with the count.
    if (clipped.size() == FDomain.size()) {
        for (size_t i = 0; i < clipped.size(); ++i) {
            const TPDFRange& domain = FDomain[i];
            // A value that is no number at all would poison every step after it.
            clipped[i] = std::isnan(clipped[i]) ? domain.Min : std::clamp(clipped[i], domain.Min, domain.Max);
        }
    }
    std::vector<double> outputs = PerformTransformation(clipped);
    // Given a Range of 0 to 1, an output of 1.3 becomes 1 and NaN becomes 0. When Range is missing
    // or its count differs, finite outputs pass unchanged and the rest become 0.
    bool clip = !FRanges.empty() && FRanges.size() == outputs.size();
    for (size_t i = 0; i < outputs.size(); ++i) {
        double& value = outputs[i];
        if (clip)
            value = std::isnan(value) ? FRanges[i].Min : std::clamp(value, FRanges[i].Min, FRanges[i].Max);
        else if (!std::isfinite(value))
            value = 0;
    }
    return outputs;
}

bool TPDFCustomFunction::IsSameData(const TPDFCustomFunction& /*other*/) const
{
    return true;
}

namespace {

bool SameRanges(const std::vector<TPDFRange>& a, const std::vector<TPDFRange>& b)
{
    // The sizes are compared first because std::equal reads as many elements from b as a holds.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const TPDFRange& x, const TPDFRange& y) { return x.IsSame(y); });
}

} // namespace

bool TPDFCustomFunction::IsSame(const TPDFCustomFunction& other) const
{
    if (this == &other)
        return true;
    // The order matters: IsSameData runs last, once the types are known to match, so overrides may
    // cast other to their own class.
    return typeid(*this) == typeid(other) && Number() == other.Number() && SameRanges(FDomain, other.FDomain) &&
           SameRanges(FRanges, other.FRanges) && IsSameData(other);
}

bool PDFSameRanges(const std::vector<TPDFRange>& a, const std::vector<TPDFRange>& b)
{
    return SameRanges(a, b);
}

} // namespace quillan
