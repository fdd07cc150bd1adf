/*
 * Turns a parsed calculator program into a flat run of instructions and evaluates it on a small
 * stack machine. Compile passes the elements through CompileElements, which writes if and ifelse
 * bodies inline behind their branch instruction and gives up on what the instructions can't
 * express. Run gives a TMachine the arguments, lets Execute and Step work through the code, then
 * pops the outputs. A stop at any nesting level is a thrown TStop, which Run turns into its
 * result. The instructions stay unchanged during a run; the changing state is the machine's step
 * count and a stack owned by the thread.
 */
#include "PDFCalculatorProgram.h"

#include "PDFPostScriptInterpreter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>
#include <utility>

namespace quillan {

// A new operator needs a value here, a name in Operators and a case in TMachine::Step. Without the
// case it would cost a step and leave the stack as it was.
enum class TPDFCalculatorProgram::TOpCode : uint8_t {
    // A literal, a comment or a procedure pushed for if/ifelse: each costs one step.
    PushInteger,
    PushReal,
    PushBoolean,
    Step,
    If,
    IfElse,
    Abs, Add, Sub, Mul, Div, IDiv, Mod, Neg, Ceiling, Floor, Round, Truncate, Sqrt, Sin, Cos, Atan, Exp, Ln, Log,
    Cvi, Cvr, Eq, Ne, Ge, Gt, Le, Lt, And, Or, Xor, Not, BitShift, Dup, Exch, Pop, Copy, Index, Roll,
};

namespace {

using TOpCode = TPDFCalculatorProgram::TOpCode;
using TInstruction = TPDFCalculatorProgram::TInstruction;
using TResult = TPDFCalculatorProgram::TResult;

// Searched in order while compiling, so its length costs nothing during a run. The names if and
// ifelse are absent because CompileElements handles them itself; another name not found here makes
// Compile return none.
constexpr std::pair<std::string_view, TOpCode> Operators[] = {
    {"abs", TOpCode::Abs}, {"add", TOpCode::Add}, {"sub", TOpCode::Sub}, {"mul", TOpCode::Mul},
    {"div", TOpCode::Div}, {"idiv", TOpCode::IDiv}, {"mod", TOpCode::Mod}, {"neg", TOpCode::Neg},
    {"ceiling", TOpCode::Ceiling}, {"floor", TOpCode::Floor}, {"round", TOpCode::Round},
    {"truncate", TOpCode::Truncate}, {"sqrt", TOpCode::Sqrt}, {"sin", TOpCode::Sin}, {"cos", TOpCode::Cos},
    {"atan", TOpCode::Atan}, {"exp", TOpCode::Exp}, {"ln", TOpCode::Ln}, {"log", TOpCode::Log},
    {"cvi", TOpCode::Cvi}, {"cvr", TOpCode::Cvr}, {"eq", TOpCode::Eq}, {"ne", TOpCode::Ne}, {"ge", TOpCode::Ge},
    {"gt", TOpCode::Gt}, {"le", TOpCode::Le}, {"lt", TOpCode::Lt}, {"and", TOpCode::And}, {"or", TOpCode::Or},
    {"xor", TOpCode::Xor}, {"not", TOpCode::Not}, {"bitshift", TOpCode::BitShift}, {"dup", TOpCode::Dup},
    {"exch", TOpCode::Exch}, {"pop", TOpCode::Pop}, {"copy", TOpCode::Copy}, {"index", TOpCode::Index},
    {"roll", TOpCode::Roll},
};

// Gives the operator only when the name matches and it is not a dictionary element operator, which
// is turned down whatever its name. A null object gives null, so callers can pass elements
// unchecked.
const TPDFPostScriptOperator* AsOperator(const TPDFBase* object, std::string_view name)
{
    auto* op = dynamic_cast<const TPDFPostScriptOperator*>(object);
    if (!op || dynamic_cast<const TPDFPostScriptGetDictionaryElementOperator*>(op) || op->GetName() != name)
        return nullptr;
    return op;
}

// An index past the end gives false, which lets CompileElements look ahead without its own bounds
// check.
bool IsProcedure(const std::vector<TPDFBasePtr>& elements, size_t index)
{
    return index < elements.size() && dynamic_cast<const TPDFPostScriptArray*>(elements[index].Get());
}

// Appends the code of a procedure's elements; false when they need the interpreter. depth
// is the number of runs open when they execute (the program itself is run 1).
bool CompileElements(const std::vector<TPDFBasePtr>& elements, int depth, std::vector<TInstruction>& code)
{
    // The limit also bounds the recursion of this function and of Execute, since each nested body
    // adds one level to both.
    if (depth > TPDFPostScriptInterpreter::MaxExecutionDepth)
        return false;
    for (size_t i = 0; i < elements.size(); ++i) {
        const TPDFBase* element = elements[i].Get();
        // An empty element produces no instruction, so it costs no step either.
        if (!element)
            continue;
        switch (element->GetObjectType()) {
        case otInteger:
            code.push_back({TOpCode::PushInteger, element->GetIntegerValue()});
            continue;
        case otDouble:
            code.push_back({TOpCode::PushReal, 0, 0, element->GetDoubleValue()});
            continue;
        case otBoolean:
            code.push_back({TOpCode::PushBoolean, element->GetBooleanValue() ? 1 : 0});
            continue;
        default:
            break;
        }
        if (dynamic_cast<const TPDFPostScriptComment*>(element)) {
            code.push_back({TOpCode::Step});
            continue;
        }
        if (IsProcedure(elements, i)) {
            // Only as the operands of if and ifelse, where they are consumed at once.
            bool single = i + 1 < elements.size() && AsOperator(elements[i + 1].Get(), "if");
            // The two cases exclude each other: the element after the first procedure is either
            // the operator if or a second procedure.
            bool pair = IsProcedure(elements, i + 1) && i + 2 < elements.size() && AsOperator(elements[i + 2].Get(), "ifelse");
            if (!single && !pair)
                return false;
            size_t count = single ? 1 : 2;
            // One step for each procedure operand, charged before the condition is looked at and
            // whichever branch then runs.
            for (size_t k = 0; k < count; ++k)
                code.push_back({TOpCode::Step});
            // Kept as an index, not a reference, because compiling the bodies appends to the
            // vector and may move its storage.
            size_t branch = code.size();
            code.push_back({single ? TOpCode::If : TOpCode::IfElse});
            // The lengths are known only once the bodies are compiled, so the branch is written
            // first and filled in afterwards. For "{1} {2 3} ifelse" the code is Step, Step,
            // IfElse with lengths 1 and 2, then the three pushes.
            int32_t lengths[2] = {0, 0};
            for (size_t k = 0; k < count; ++k) {
                size_t start = code.size();
                // On failure the code is left half written; Compile drops it whole.
                if (!CompileElements(static_cast<const TPDFPostScriptArray*>(elements[i + k].Get())->FElements, depth + 1, code))
                    return false;
                lengths[k] = static_cast<int32_t>(code.size() - start);
            }
            code[branch].Integer = lengths[0];
            code[branch].Second = lengths[1];
            // Moves to the operator, and the loop's own increment then passes it. With ifelse at i
            // + 2, count is 2 and the next element read is i + 3.
            i += count;
            continue;
        }
        auto* op = dynamic_cast<const TPDFPostScriptOperator*>(element);
        if (!op || dynamic_cast<const TPDFPostScriptGetDictionaryElementOperator*>(op))
            return false;
        std::string name = op->GetName();
        // Without procedures before them they find none on the stack and do nothing.
        if (name == "if" || name == "ifelse") {
            code.push_back({TOpCode::Step});
            continue;
        }
        bool found = false;
        for (const auto& [opName, opCode] : Operators) {
            if (opName == name) {
                code.push_back({opCode});
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

// A plain value, copied freely on the stack. Kind decides which fields count; integers fill Real
// as well, so mixed comparisons and real arithmetic can read Real without a conversion.
struct TValue {
    enum TKind : uint8_t { vInteger, vReal, vBoolean } Kind;
    bool Boolean = false;
    int32_t Integer = 0;
    double Real = 0; // also an integer's value

    bool IsNumber() const { return Kind != vBoolean; }
};

// Raised inside a run; the run's result says which.
struct TStop {
    TResult Result;
};

// The state of one run: the borrowed stack and the steps used so far. Its methods report trouble
// by throwing TStop, so a machine must be driven inside a try block, as Run does.
class TMachine {
public:
    // Clearing drops what an earlier run left behind, also one that was stopped midway, but keeps
    // the vector's capacity.
    TMachine(std::vector<TValue>& stack, int64_t maxOperations) : FStack(stack), FMaxOperations(maxOperations) { FStack.clear(); }

    void Charge(int64_t count)
    {
        // The budget itself may be used up in full: with a limit of 10, the tenth step passes and
        // the eleventh stops the run.
        FOperations += count;
        if (FOperations > FMaxOperations)
            throw TStop{TResult::rTooLong};
    }
    void Push(const TValue& value)
    {
        // Checked before adding, so the stack holds at most MaxCount values.
        if (FStack.size() >= static_cast<size_t>(TPDFPostScriptStack::MaxCount))
            throw TStop{TResult::rFailed};
        FStack.push_back(value);
    }
    void PushInteger(int64_t value)
    {
        // An integer result that overflows becomes a real, as in the interpreter.
        if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
            Push({TValue::vReal, false, 0, static_cast<double>(value)});
        else
            Push({TValue::vInteger, false, static_cast<int32_t>(value), static_cast<double>(value)});
    }
    void PushReal(double value)
    {
        // Catches infinities and NaN from every real operation in Step, so cases such as Exp need
        // no check of their own.
        if (!std::isfinite(value))
            throw TStop{TResult::rFailed};
        Push({TValue::vReal, false, 0, value});
    }
    void PushBoolean(bool value) { Push({TValue::vBoolean, value}); }
    // The element index places below the top, none when out of range.
    const TValue* Operand(size_t index) const
    {
        // The pointer refers into the stack's storage. Read or copy the value before dropping or
        // pushing, since a push can overwrite the slot or move the storage.
        return index < FStack.size() ? &FStack[FStack.size() - 1 - index] : nullptr;
    }
    // Dropping more than there is empties the stack. Run relies on this when the program leaves
    // fewer values than there are outputs.
    void Drop(size_t count) { FStack.resize(FStack.size() - std::min(count, FStack.size())); }

    void Execute(const TInstruction* code, const TInstruction* end);

    std::vector<TValue>& FStack;

private:
    void Step(const TInstruction*& at);

    int64_t FMaxOperations;
    int64_t FOperations = 0;
};

bool IsNumber(const TValue* value)
{
    return value && value->IsNumber();
}

bool IsInteger(const TValue* value)
{
    return value && value->Kind == TValue::vInteger;
}

bool IsBoolean(const TValue* value)
{
    return value && value->Kind == TValue::vBoolean;
}

// A missing value or a boolean counts as PDFInvalidValue, which lets the ordering operators go on
// without stopping.
double NumberValue(const TValue* value)
{
    return IsNumber(value) ? value->Real : PDFInvalidValue;
}

// Accepts integers and reals without a fraction: 6.0 gives 6, while 6.5 is refused. The bound is
// 2^53, up to which a double holds each whole number exactly.
bool WholeValue(const TValue* value, int64_t& whole)
{
    if (IsInteger(value)) {
        whole = value->Integer;
        return true;
    }
    if (!IsNumber(value))
        return false;
    double real = value->Real;
    if (!std::isfinite(real) || real != std::trunc(real) || std::fabs(real) > 9007199254740992.0)
        return false;
    whole = static_cast<int64_t>(real);
    return true;
}

// Numbers compare by Real whatever their kind, so 1 equals 1.0. A number never equals a boolean.
bool AreEqual(const TValue* a, const TValue* b)
{
    if (IsNumber(a) && IsNumber(b))
        return a->Real == b->Real;
    if (IsBoolean(a) && IsBoolean(b))
        return a->Boolean == b->Boolean;
    return false;
}

// Step moves the position itself, past a whole if or ifelse with its bodies where there is one, so
// there is no increment here.
void TMachine::Execute(const TInstruction* code, const TInstruction* end)
{
    for (const TInstruction* at = code; at < end;)
        Step(at);
}

// Runs one instruction. An operator whose operands are missing or of the wrong kind generally
// leaves the stack as it is and the run goes on; the step is still charged. Values outside an
// operator's domain, such as a zero divisor, stop the run instead.
void TMachine::Step(const TInstruction*& at)
{
    const TInstruction& instruction = *at++;
    Charge(1);
    // x is the top operand and y the one below it, so "a b sub" has a in y and b in x. Either is
    // null when the stack is too short.
    const TValue* x = Operand(0);
    const TValue* y = Operand(1);
    // Two numbers: integer arithmetic when both are integers, real otherwise.
    auto arithmetic = [&](auto integerOperation, auto realOperation) {
        if (!IsNumber(y) || !IsNumber(x))
            return;
        bool integers = IsInteger(y) && IsInteger(x);
        // Operands are widened to 64 bits, so sums and products of 32-bit integers can't overflow
        // before PushInteger checks the range: "65536 65536 mul" gives the real 4294967296.
        int64_t ia = y->Integer, ib = x->Integer;
        double ra = y->Real, rb = x->Real;
        Drop(2);
        if (integers)
            PushInteger(integerOperation(ia, ib));
        else
            PushReal(realOperation(ra, rb));
    };
    auto rounding = [&](auto operation) {
        // An integer is already whole and stays an integer; a real stays a real after rounding, so
        // "2.7 floor" gives 2.0.
        if (!IsNumber(x) || IsInteger(x))
            return;
        double value = x->Real;
        Drop(1);
        PushReal(operation(value));
    };
    auto realFunction = [&](auto operation) {
        if (!IsNumber(x))
            return;
        double value = x->Real;
        Drop(1);
        PushReal(operation(value));
    };
    auto compare = [&](auto comparison) {
        // Asks only for two values, not for two numbers: a boolean is consumed too and compared as
        // PDFInvalidValue.
        if (FStack.size() < 2)
            return;
        double a = NumberValue(y), b = NumberValue(x);
        Drop(2);
        PushBoolean(comparison(a, b));
    };
    auto logical = [&](auto operation) {
        if (IsBoolean(y) && IsBoolean(x)) {
            bool result = operation(y->Boolean, x->Boolean);
            Drop(2);
            PushBoolean(result);
        } else if (IsInteger(y) && IsInteger(x)) {
            // Works on the bit patterns as unsigned and turns the result back into a signed
            // integer. A boolean with an integer matches neither branch and leaves both on the
            // stack.
            auto result = static_cast<int32_t>(operation(static_cast<uint32_t>(y->Integer), static_cast<uint32_t>(x->Integer)));
            Drop(2);
            PushInteger(result);
        }
    };
    auto integerDivision = [&](auto operation) {
        int64_t dividend = 0, divisor = 0;
        if (!WholeValue(y, dividend) || !WholeValue(x, divisor))
            return;
        // Integer division by zero is undefined in C++, so it must be stopped before the operation
        // is called.
        if (divisor == 0 || (dividend == INT64_MIN && divisor == -1))
            throw TStop{TResult::rFailed};
        int64_t result = operation(dividend, divisor);
        Drop(2);
        // The result is an integer even for whole reals: "7.0 2 idiv" gives 3. Dividing
        // -2147483648 by -1 leaves the 32-bit range and becomes a real here.
        PushInteger(result);
    };
    auto sign = [&](auto integerOperation, auto realOperation) {
        if (!IsNumber(x))
            return;
        bool integer = IsInteger(x);
        // Widened first, so negating -2147483648 gives 2147483648, which PushInteger then stores
        // as a real.
        int64_t i = x->Integer;
        double r = x->Real;
        Drop(1);
        if (integer)
            PushInteger(integerOperation(i));
        else
            PushReal(realOperation(r));
    };

    switch (instruction.Code) {
    case TOpCode::PushInteger:
        PushInteger(instruction.Integer);
        break;
    case TOpCode::PushReal:
        // Uses Push directly, so a literal does not go through the finite check of PushReal.
        Push({TValue::vReal, false, 0, instruction.Real});
        break;
    case TOpCode::PushBoolean:
        PushBoolean(instruction.Integer != 0);
        break;
    case TOpCode::Step:
        break;
    case TOpCode::If:
    case TOpCode::IfElse: {
        // The procedures are not on this stack; a condition that is no boolean leaves them
        // on the interpreter's, which only the interpreter can go on with.
        if (!IsBoolean(x))
            throw TStop{TResult::rUnsupported};
        bool run = x->Boolean;
        Drop(1);
        const TInstruction* first = at;
        const TInstruction* second = at + instruction.Integer;
        const TInstruction* after = second + instruction.Second;
        // Set before a body runs, so that the caller's loop resumes behind both bodies whichever
        // one was taken. For a plain if, Second is 0 and after equals second.
        at = after;
        if (run)
            Execute(first, second);
        else if (instruction.Code == TOpCode::IfElse)
            Execute(second, after);
        break;
    }
    case TOpCode::Abs:
        sign([](int64_t i) { return i < 0 ? -i : i; }, [](double r) { return std::fabs(r); });
        break;
    case TOpCode::Neg:
        sign([](int64_t i) { return -i; }, [](double r) { return -r; });
        break;
    case TOpCode::Add:
        arithmetic([](int64_t a, int64_t b) { return a + b; }, [](double a, double b) { return a + b; });
        break;
    case TOpCode::Sub:
        arithmetic([](int64_t a, int64_t b) { return a - b; }, [](double a, double b) { return a - b; });
        break;
    case TOpCode::Mul:
        arithmetic([](int64_t a, int64_t b) { return a * b; }, [](double a, double b) { return a * b; });
        break;
    case TOpCode::Div: {
        if (!IsNumber(y) || !IsNumber(x))
            break;
        // Tested on Real, which covers integer and real zeros alike. The quotient is a real even
        // for two integers: "4 2 div" gives 2.0.
        if (x->Real == 0)
            throw TStop{TResult::rFailed};
        double result = y->Real / x->Real;
        Drop(2);
        PushReal(result);
        break;
    }
    case TOpCode::IDiv:
        // C++ division drops the fraction towards zero, so "-7 2 idiv" gives -3 and the matching
        // mod below gives -1, with the sign of the dividend.
        integerDivision([](int64_t a, int64_t b) { return a / b; });
        break;
    case TOpCode::Mod:
        integerDivision([](int64_t a, int64_t b) { return a % b; });
        break;
    case TOpCode::Ceiling:
        rounding([](double v) { return std::ceil(v); });
        break;
    case TOpCode::Floor:
        rounding([](double v) { return std::floor(v); });
        break;
    case TOpCode::Round:
        // Halves go up, not away from zero as std::round would take them: 2.5 gives 3 and -2.5
        // gives -2.
        rounding([](double v) { return std::floor(v + 0.5); });
        break;
    case TOpCode::Truncate:
        rounding([](double v) { return std::trunc(v); });
        break;
    case TOpCode::Sqrt:
        if (IsNumber(x) && x->Real < 0)
            throw TStop{TResult::rFailed};
        realFunction([](double v) { return std::sqrt(v); });
        break;
    case TOpCode::Sin:
        realFunction([](double degrees) { return std::sin(degrees * std::numbers::pi / 180); });
        break;
    case TOpCode::Cos:
        realFunction([](double degrees) { return std::cos(degrees * std::numbers::pi / 180); });
        break;
    case TOpCode::Atan: {
        if (!IsNumber(y) || !IsNumber(x))
            break;
        double num = y->Real, den = x->Real;
        if (den == 0 && num == 0)
            throw TStop{TResult::rFailed};
        double degrees = std::atan2(num, den) * 180 / std::numbers::pi;
        // atan2 gives -180 to 180 degrees and negative angles are turned round once: "-1 0 atan"
        // comes out as -90 and becomes 270.
        if (degrees < 0)
            degrees += 360;
        Drop(2);
        PushReal(degrees);
        break;
    }
    case TOpCode::Exp: {
        if (!IsNumber(y) || !IsNumber(x))
            break;
        // A negative base with a fractional exponent gives NaN, and zero with a negative exponent
        // gives infinity; PushReal stops the run for both.
        double result = std::pow(y->Real, x->Real);
        Drop(2);
        PushReal(result);
        break;
    }
    case TOpCode::Ln:
    case TOpCode::Log:
        if (IsNumber(x) && x->Real <= 0)
            throw TStop{TResult::rFailed};
        if (instruction.Code == TOpCode::Ln)
            realFunction([](double v) { return std::log(v); });
        else
            realFunction([](double v) { return std::log10(v); });
        break;
    case TOpCode::Cvi: {
        if (!IsNumber(x) || IsInteger(x))
            break;
        double value = std::trunc(x->Real);
        // Truncated first, so 2147483647.9 still fits. Written as a negated range test so that NaN
        // fails it too; arguments are pushed without a finite check and could bring one in.
        if (!(value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()))
            throw TStop{TResult::rFailed};
        Drop(1);
        PushInteger(static_cast<int64_t>(value));
        break;
    }
    case TOpCode::Cvr:
        // For an integer the value stays the same and only the kind changes to real.
        realFunction([](double v) { return v; });
        break;
    case TOpCode::Eq:
    case TOpCode::Ne: {
        // Two values of any kinds are enough: a number and a boolean are consumed and found
        // unequal.
        if (FStack.size() < 2)
            break;
        bool equal = AreEqual(y, x);
        Drop(2);
        PushBoolean(instruction.Code == TOpCode::Eq ? equal : !equal);
        break;
    }
    case TOpCode::Ge:
        compare([](double a, double b) { return a >= b; });
        break;
    case TOpCode::Gt:
        compare([](double a, double b) { return a > b; });
        break;
    case TOpCode::Le:
        compare([](double a, double b) { return a <= b; });
        break;
    case TOpCode::Lt:
        compare([](double a, double b) { return a < b; });
        break;
    case TOpCode::And:
        logical([](auto a, auto b) { return a & b; });
        break;
    case TOpCode::Or:
        logical([](auto a, auto b) { return a | b; });
        break;
    case TOpCode::Xor:
        logical([](auto a, auto b) { return a ^ b; });
        break;
    case TOpCode::Not:
        if (IsBoolean(x)) {
            bool value = x->Boolean;
            Drop(1);
            PushBoolean(!value);
        } else if (IsInteger(x)) {
            int32_t value = x->Integer;
            Drop(1);
            // Flips all 32 bits, so "5 not" gives -6.
            PushInteger(~value);
        }
        break;
    case TOpCode::BitShift: {
        if (!IsInteger(y) || !IsInteger(x))
            break;
        auto bits = static_cast<uint32_t>(y->Integer);
        int32_t count = x->Integer;
        uint32_t result = 0;
        // Shifting a 32-bit value by 32 or more is undefined in C++, so such counts keep the
        // result 0. The value is unsigned, so a right shift brings in zeros: "-8 -1 bitshift"
        // gives 2147483644.
        if (count > -32 && count < 32)
            result = count >= 0 ? bits << count : bits >> -count;
        Drop(2);
        PushInteger(static_cast<int32_t>(result));
        break;
    }
    case TOpCode::Dup:
        if (x) {
            TValue top = *x;
            Push(top);
        }
        break;
    case TOpCode::Exch:
        if (FStack.size() >= 2)
            std::swap(FStack[FStack.size() - 1], FStack[FStack.size() - 2]);
        break;
    case TOpCode::Pop:
        Drop(1);
        break;
    case TOpCode::Copy: {
        if (!IsInteger(x))
            break;
        int32_t count = x->Integer;
        // The count itself is on the stack but not among the values to copy, hence the 1 taken
        // off.
        if (count < 0 || count > static_cast<int64_t>(FStack.size()) - 1)
            break;
        // Costs one step per copied value on top of the operator's own, so a large copy can't slip
        // past the budget.
        Charge(count);
        Drop(1);
        for (int32_t i = 0; i < count; ++i) {
            // The depth stays the same because each push brings the next source value to it: for
            // "a b 2 copy", depth 1 holds a, then b. Taken as a copy because the push may move the
            // storage.
            TValue copied = *Operand(static_cast<size_t>(count - 1));
            Push(copied);
        }
        break;
    }
    case TOpCode::Index: {
        if (!IsInteger(x))
            break;
        int32_t index = x->Integer;
        // Counted with the index still on the stack, so the largest valid one is the size less 2.
        // In "a b c 1 index" the stack holds four values, and after the drop index 1 is b.
        if (index < 0 || index > static_cast<int64_t>(FStack.size()) - 2)
            break;
        Drop(1);
        TValue copied = *Operand(static_cast<size_t>(index));
        Push(copied);
        break;
    }
    case TOpCode::Roll: {
        if (!IsInteger(y) || !IsInteger(x))
            break;
        int32_t count = y->Integer;
        // Count and shift are still on the stack here, so neither may belong to the group.
        if (count < 0 || count > static_cast<int64_t>(FStack.size()) - 2)
            break;
        int64_t shift = x->Integer;
        Drop(2);
        // Must leave before the remainder below, which would divide by zero.
        if (count == 0)
            break;
        Charge(count);
        // Element i of the group (from its bottom) moves up by the shift.
        size_t base = FStack.size() - static_cast<size_t>(count);
        // Turns an upward shift of any size or sign into a left rotation from 0 to count - 1. For
        // "a b c 3 1 roll", left is (-1 + 3) % 3 = 2, so c moves to the bottom: c a b. A shift of
        // -1 gives left 1 and b c a.
        int64_t left = ((-shift) % count + count) % count;
        std::rotate(FStack.begin() + static_cast<ptrdiff_t>(base), FStack.begin() + static_cast<ptrdiff_t>(base + static_cast<size_t>(left)),
                    FStack.end());
        break;
    }
    }
}

} // namespace

// The budget is stored with the code and applies afresh to each run. Top-level elements are
// compiled at depth 1, the bodies of their branches at depth 2.
std::optional<TPDFCalculatorProgram> TPDFCalculatorProgram::Compile(const std::vector<TPDFBasePtr>& program, int64_t maxOperations)
{
    TPDFCalculatorProgram compiled;
    compiled.FMaxOperations = maxOperations;
    if (!CompileElements(program, 1, compiled.FCode))
        return std::nullopt;
    return compiled;
}

// Returning early on a stop leaves outputs untouched, so callers must look at the result before
// reading them.
TPDFCalculatorProgram::TResult TPDFCalculatorProgram::Run(std::span<const double> arguments, std::span<double> outputs) const
{
    // One stack per thread, kept between runs: a run allocates nothing once it has grown.
    thread_local std::vector<TValue> stack;
    TMachine machine(stack, FMaxOperations);
    try {
        // Inside the try because too many arguments overflow the stack limit. They are not charged
        // as steps.
        for (double argument : arguments)
            machine.Push({TValue::vReal, false, 0, argument});
        machine.Execute(FCode.data(), FCode.data() + FCode.size());
    } catch (const TStop& stop) {
        return stop.Result;
    }
    // Filled from the last output back, since the last result is on top. With 1 2 3 on the stack
    // and two outputs, they become 2 and 3, and the 1 is ignored. When the stack runs out, the
    // remaining outputs get PDFInvalidValue.
    for (size_t i = outputs.size(); i-- > 0;) {
        const TValue* value = machine.Operand(0);
        outputs[i] = IsNumber(value) ? value->Real : PDFInvalidValue;
        machine.Drop(1);
    }
    return TResult::rOk;
}

} // namespace quillan
