/*
 * Implements the PostScript operators as methods that work on the interpreter's stacks,
 * dictionaries and current file. A handler typically peeks at its operands, checks their kinds,
 * takes the values it needs and only then pops and pushes; with unsuitable operands it mostly
 * returns and leaves the stack as it was, while errors such as a division by zero are raised and
 * end the run. Loops run their bodies through RunLoopBody, which turns the exception thrown by
 * exit into a normal end. New arrays and dictionaries are handed to AdoptComposite before they are
 * pushed. The function at the end registers the operator classes under their names.
 */
#include "PDFPostScriptOperators.h"
#include "PDFStandardEncoding.h"

#include "PDFPostScriptFileParser.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace quillan {

namespace {

// Raised by exit and caught by the loop that runs it; outside a loop it ends the run.
class EPDFPostScriptExit : public EPDFPostScriptException {
public:
    EPDFPostScriptExit() : EPDFPostScriptException("exit outside a loop.") {}
};

// Arrays and strings longer than this are refused, as the language limits them.
constexpr int32_t MaxCompositeLength = 65535;
// Dictionaries begun and not ended.
constexpr size_t MaxDictionaryStackCount = 1000;

[[noreturn]] void RaiseError(const char* message)
{
    throw EPDFPostScriptException(message);
}

// Looks at an operand without popping it; index 0 is the top. A missing operand comes back as
// null, which IsInteger, IsBoolean, AsProcedure, AsDictionary and GetKey reject, so their kind
// checks also catch a stack that is too short.
TPDFBase* Operand(TPDFPostScriptInterpreter& interpreter, int index)
{
    // The stack keeps the object alive until it is popped.
    return interpreter.FStack.PeekAtIndex(index).Get();
}

bool IsInteger(const TPDFBase* object)
{
    return object && object->GetObjectType() == otInteger;
}

bool IsNumber(const TPDFBase* object)
{
    return PDFIsPostScriptNumber(object);
}

bool IsBoolean(const TPDFBase* object)
{
    return object && object->GetObjectType() == otBoolean;
}

// A number's value; anything else counts as the invalid value.
double NumberValue(const TPDFBase* object)
{
    return IsNumber(object) ? object->GetDoubleValue() : PDFInvalidValue;
}

// The caller must have checked IsInteger first, as null is not tested here. The 64-bit result lets
// sums and products of 32-bit integers be computed exactly before PDFMakePostScriptInteger decides
// between integer and real.
int64_t IntegerValue(const TPDFBase* object)
{
    return object->GetIntegerValue();
}

TPDFPostScriptArray* AsProcedure(TPDFBase* object)
{
    return dynamic_cast<TPDFPostScriptArray*>(object);
}

TPDFPostScriptDictionary* AsDictionary(TPDFBase* object)
{
    return dynamic_cast<TPDFPostScriptDictionary*>(object);
}

// The text of a name or string used as a key; false for other objects.
bool GetKey(const TPDFBase* object, std::string& key)
{
    if (!object || (object->GetObjectType() != otName && object->GetObjectType() != otString))
        return false;
    // Names and strings give the same key, so /abc and (abc) reach the same dictionary entry. The
    // key is written only on success.
    key = static_cast<const TPDFString*>(object)->FValue;
    return true;
}

// Popping may release the last reference to an operand. Pointers obtained from Operand must not be
// used after this call unless a TPDFPtr holds the object, which is why handlers copy values or
// take such a pointer first.
void Drop(TPDFPostScriptInterpreter& interpreter, int count)
{
    for (int i = 0; i < count; ++i)
        interpreter.FStack.Pop();
}

void PushReal(TPDFPostScriptInterpreter& interpreter, double value)
{
    // Infinity and NaN never reach the stack as results: 10 400 exp overflows a double and raises
    // here, after its operands have been popped.
    if (!std::isfinite(value))
        RaiseError("A PostScript result is no number.");
    interpreter.FStack.Push(MakePDF<TPDFDouble>(value));
}

void PushInteger(TPDFPostScriptInterpreter& interpreter, int64_t value)
{
    interpreter.FStack.Push(PDFMakePostScriptInteger(value));
}

void PushBoolean(TPDFPostScriptInterpreter& interpreter, bool value)
{
    interpreter.FStack.Push(MakePDF<TPDFBoolean>(value));
}

// Two numbers on top: integer arithmetic when both are integers, real otherwise.
template <class TIntegerOperation, class TRealOperation>
void Arithmetic(TPDFPostScriptInterpreter& interpreter, TIntegerOperation integerOperation, TRealOperation realOperation)
{
    // The operand pushed first lies deeper, at index 1: for "7 2 sub", a is 7 and b is 2, giving
    // the integer 5. With "7 2.0 sub" one operand is real, so the result is the real 5.
    TPDFBase* a = Operand(interpreter, 1);
    TPDFBase* b = Operand(interpreter, 0);
    if (!IsNumber(a) || !IsNumber(b))
        return;
    bool integers = IsInteger(a) && IsInteger(b);
    int64_t ia = integers ? IntegerValue(a) : 0;
    int64_t ib = integers ? IntegerValue(b) : 0;
    double ra = a->GetDoubleValue();
    double rb = b->GetDoubleValue();
    // Both forms of the values have been read by now, because a and b may be gone once they are
    // popped.
    Drop(interpreter, 2);
    if (integers)
        PushInteger(interpreter, integerOperation(ia, ib));
    else
        PushReal(interpreter, realOperation(ra, rb));
}

// One number on top: an integer stays an integer, a real is rounded as asked.
template <class TRealOperation>
void Rounding(TPDFPostScriptInterpreter& interpreter, TRealOperation operation)
{
    TPDFBase* x = Operand(interpreter, 0);
    // An integer is already its own rounding and stays where it is. A real keeps its kind: 3.7
    // floor gives the real 3, not an integer, which is why IntegerDivision accepts reals that hold
    // whole numbers.
    if (!IsNumber(x) || IsInteger(x))
        return;
    double value = x->GetDoubleValue();
    Drop(interpreter, 1);
    PushReal(interpreter, operation(value));
}

// One number on top, a real result.
template <class TRealOperation>
void RealFunction(TPDFPostScriptInterpreter& interpreter, TRealOperation operation)
{
    TPDFBase* x = Operand(interpreter, 0);
    if (!IsNumber(x))
        return;
    double value = x->GetDoubleValue();
    Drop(interpreter, 1);
    PushReal(interpreter, operation(value));
}

template <class TComparison>
void Compare(TPDFPostScriptInterpreter& interpreter, TComparison comparison)
{
    // Only the number of operands is checked. Unlike Arithmetic, a comparison of other objects
    // still consumes both and leaves a boolean, with PDFInvalidValue taking the place of whatever
    // is no number.
    if (interpreter.FStack.Count() < 2)
        return;
    double a = NumberValue(Operand(interpreter, 1));
    double b = NumberValue(Operand(interpreter, 0));
    Drop(interpreter, 2);
    PushBoolean(interpreter, comparison(a, b));
}

bool AreEqual(const TPDFBase* a, const TPDFBase* b)
{
    // Numbers compare by value across kinds, so 1 and 1.0 are equal.
    if (IsNumber(a) && IsNumber(b))
        return a->GetDoubleValue() == b->GetDoubleValue();
    if (IsBoolean(a) && IsBoolean(b))
        return a->GetBooleanValue() == b->GetBooleanValue();
    std::string keyA, keyB;
    if (GetKey(a, keyA) && GetKey(b, keyB))
        return keyA == keyB;
    // Anything else, arrays and dictionaries included, is equal only to itself: two separate
    // arrays with the same elements differ. A number and a string end up here too and are unequal.
    return a == b;
}

// Two booleans, or two integers bitwise.
template <class TOperation>
void Logical(TPDFPostScriptInterpreter& interpreter, TOperation operation)
{
    TPDFBase* a = Operand(interpreter, 1);
    TPDFBase* b = Operand(interpreter, 0);
    // A boolean paired with an integer matches neither branch, and both operands stay on the
    // stack.
    if (IsBoolean(a) && IsBoolean(b)) {
        bool result = operation(a->GetBooleanValue(), b->GetBooleanValue());
        Drop(interpreter, 2);
        PushBoolean(interpreter, result);
    } else if (IsInteger(a) && IsInteger(b)) {
        // The operation works on the unsigned 32-bit patterns and the result is read as signed
        // again: -1 and 5 gives 5, since -1 has all bits set. The generic lambdas passed in serve
        // booleans and integers alike.
        auto result = static_cast<int32_t>(operation(static_cast<uint32_t>(a->GetIntegerValue()), static_cast<uint32_t>(b->GetIntegerValue())));
        Drop(interpreter, 2);
        PushInteger(interpreter, result);
    }
}

// idiv and mod: two integers, the second not zero.
template <class TOperation>
void IntegerDivision(TPDFPostScriptInterpreter& interpreter, TOperation operation)
{
    // Reals holding whole numbers count as integers: calculator functions written as
    // "x floor 2 mod" are common, and every reader accepts them.
    const auto whole = [](TPDFBase* operand, int64_t& value) {
        if (IsInteger(operand)) {
            value = IntegerValue(operand);
            return true;
        }
        if (!IsNumber(operand))
            return false;
        const double real = operand->GetDoubleValue();
        // The bound is 2^53, up to which a double holds every whole number exactly, so the cast
        // below loses nothing. 7.0 passes as 7; 7.5 is refused and the operands stay on the stack.
        if (!std::isfinite(real) || real != std::trunc(real) || std::fabs(real) > 9007199254740992.0)
            return false;
        value = static_cast<int64_t>(real);
        return true;
    };
    int64_t dividend = 0, divisor = 0;
    if (!whole(Operand(interpreter, 1), dividend) || !whole(Operand(interpreter, 0), divisor))
        return;
    if (divisor == 0)
        RaiseError("PostScript division by zero.");
    // This quotient does not fit in 64 bits, and C++ leaves both / and % undefined for the pair.
    if (dividend == INT64_MIN && divisor == -1)
        RaiseError("PostScript integer division overflows.");
    // C++ division truncates toward zero and the remainder takes the sign of the dividend: -7 2
    // idiv gives -3 and -7 2 mod gives -1.
    int64_t result = operation(dividend, divisor);
    Drop(interpreter, 2);
    PushInteger(interpreter, result);
}

// abs and neg: an integer stays an integer, a real a real.
template <class TIntegerOperation, class TRealOperation>
void SignOperation(TPDFPostScriptInterpreter& interpreter, TIntegerOperation integerOperation,
                   TRealOperation realOperation)
{
    TPDFBase* x = Operand(interpreter, 0);
    if (!IsNumber(x))
        return;
    bool integer = IsInteger(x);
    // Working in 64 bits lets the smallest 32-bit integer change sign: -2147483648 neg becomes
    // 2147483648 without overflow, and PDFMakePostScriptInteger then chooses the kind of object
    // for it.
    int64_t i = integer ? IntegerValue(x) : 0;
    double r = x->GetDoubleValue();
    Drop(interpreter, 1);
    if (integer)
        PushInteger(interpreter, integerOperation(i));
    else
        PushReal(interpreter, realOperation(r));
}

// Runs the body of a loop; false when exit left the loop.
bool RunLoopBody(TPDFPostScriptInterpreter& interpreter, const TPDFPostScriptArray* procedure)
{
    // An empty body still costs its iteration, so that no loop runs for free.
    interpreter.ChargeOperations(1);
    // The exit may come from procedures nested inside the body, such as that of an if; unwinding
    // restores the interpreter's depth on the way. The innermost loop catches it, and operands
    // pushed before the exit stay on the stack. Other exceptions pass through and end the outer
    // loops as well.
    try {
        interpreter.Execute(procedure);
    } catch (const EPDFPostScriptExit&) {
        return false;
    }
    return true;
}

} // namespace

void TPDFPostScriptAbsOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    SignOperation(interpreter, [](int64_t i) { return i < 0 ? -i : i; }, [](double r) { return std::fabs(r); });
}

void TPDFPostScriptAddOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    Arithmetic(interpreter, [](int64_t a, int64_t b) { return a + b; }, [](double a, double b) { return a + b; });
}

void TPDFPostScriptSubOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    Arithmetic(interpreter, [](int64_t a, int64_t b) { return a - b; }, [](double a, double b) { return a - b; });
}

void TPDFPostScriptMulOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    // Two 32-bit factors give at most 2^62 in magnitude, which the 64-bit product holds.
    Arithmetic(interpreter, [](int64_t a, int64_t b) { return a * b; }, [](double a, double b) { return a * b; });
}

void TPDFPostScriptDivOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    TPDFBase* a = Operand(interpreter, 1);
    TPDFBase* b = Operand(interpreter, 0);
    if (!IsNumber(a) || !IsNumber(b))
        return;
    // The test precedes the division and the popping. Negative zero compares equal to 0 and is
    // caught as well.
    if (b->GetDoubleValue() == 0)
        RaiseError("PostScript division by zero.");
    double result = a->GetDoubleValue() / b->GetDoubleValue();
    Drop(interpreter, 2);
    // The quotient is real even for two integers: 6 3 div gives the real 2, whereas idiv gives an
    // integer.
    PushReal(interpreter, result);
}

void TPDFPostScriptIDivOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    IntegerDivision(interpreter, [](int64_t a, int64_t b) { return a / b; });
}

void TPDFPostScriptModOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    IntegerDivision(interpreter, [](int64_t a, int64_t b) { return a % b; });
}

void TPDFPostScriptNegOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    SignOperation(interpreter, [](int64_t i) { return -i; }, [](double r) { return -r; });
}

void TPDFPostScriptCeilingOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    Rounding(interpreter, [](double x) { return std::ceil(x); });
}

void TPDFPostScriptFloorOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    Rounding(interpreter, [](double x) { return std::floor(x); });
}

void TPDFPostScriptRoundOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    // The language rounds halves upward: 2.5 gives 3, −2.5 gives −2.
    Rounding(interpreter, [](double x) { return std::floor(x + 0.5); });
}

void TPDFPostScriptTruncateOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    Rounding(interpreter, [](double x) { return std::trunc(x); });
}

void TPDFPostScriptSqrtOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    // IsNumber is asked as well, so that the PDFInvalidValue which NumberValue returns for another
    // object never decides whether this raises. Such an operand is left alone by RealFunction.
    if (NumberValue(Operand(interpreter, 0)) < 0 && IsNumber(Operand(interpreter, 0)))
        RaiseError("PostScript square root of a negative number.");
    RealFunction(interpreter, [](double x) { return std::sqrt(x); });
}

void TPDFPostScriptSinOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    // Angles are in degrees in the language and in radians in the C++ library: 90 becomes pi/2,
    // and its sine is 1.
    RealFunction(interpreter, [](double degrees) { return std::sin(degrees * std::numbers::pi / 180); });
}

void TPDFPostScriptCosOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    RealFunction(interpreter, [](double degrees) { return std::cos(degrees * std::numbers::pi / 180); });
}

void TPDFPostScriptAtanOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    TPDFBase* num = Operand(interpreter, 1);
    TPDFBase* den = Operand(interpreter, 0);
    if (!IsNumber(num) || !IsNumber(den))
        return;
    double y = num->GetDoubleValue();
    double x = den->GetDoubleValue();
    // The vector 0 0 has no direction, so it is refused before std::atan2, which would return an
    // angle for it.
    if (x == 0 && y == 0)
        RaiseError("PostScript angle of a zero vector.");
    double degrees = std::atan2(y, x) * 180 / std::numbers::pi;
    // std::atan2 yields angles from -180 to 180 degrees, while the language counts from 0 to 360:
    // -1 0 atan first gives -90 and then 270.
    if (degrees < 0)
        degrees += 360;
    Drop(interpreter, 2);
    PushReal(interpreter, degrees);
}

void TPDFPostScriptExpOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    TPDFBase* base = Operand(interpreter, 1);
    TPDFBase* exponent = Operand(interpreter, 0);
    if (!IsNumber(base) || !IsNumber(exponent))
        return;
    // A negative base with a fractional exponent makes std::pow return NaN, which PushReal turns
    // into an error: -8 0.5 exp ends the run, while -8 2 exp gives 64.
    double result = std::pow(base->GetDoubleValue(), exponent->GetDoubleValue());
    Drop(interpreter, 2);
    PushReal(interpreter, result);
}

void TPDFPostScriptLnOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    // Zero is refused together with the negative numbers, since its logarithm is minus infinity.
    if (IsNumber(Operand(interpreter, 0)) && NumberValue(Operand(interpreter, 0)) <= 0)
        RaiseError("PostScript logarithm of a number that is not positive.");
    RealFunction(interpreter, [](double x) { return std::log(x); });
}

void TPDFPostScriptLogOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    if (IsNumber(Operand(interpreter, 0)) && NumberValue(Operand(interpreter, 0)) <= 0)
        RaiseError("PostScript logarithm of a number that is not positive.");
    RealFunction(interpreter, [](double x) { return std::log10(x); });
}

void TPDFPostScriptCviOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    TPDFBase* x = Operand(interpreter, 0);
    if (!IsNumber(x) || IsInteger(x))
        return;
    // Truncation comes before the range check, so 2147483647.9 still converts, to 2147483647. The
    // sign is kept: -3.9 gives -3.
    double value = std::trunc(x->GetDoubleValue());
    // The condition is written as a negation so that NaN, for which every comparison is false, is
    // refused too. The cast to an integer further down needs a value in range.
    if (!(value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()))
        RaiseError("PostScript cvi result out of range.");
    Drop(interpreter, 1);
    PushInteger(interpreter, static_cast<int64_t>(value));
}

void TPDFPostScriptCvrOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    // The function changes nothing; the conversion lies in RealFunction pushing a real, so the
    // integer 3 comes back as the real 3.
    RealFunction(interpreter, [](double x) { return x; });
}

void TPDFPostScriptEqOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    // Operands of any kind can be compared, so the stack is checked by count and not by kind.
    if (interpreter.FStack.Count() < 2)
        return;
    bool equal = AreEqual(Operand(interpreter, 1), Operand(interpreter, 0));
    Drop(interpreter, 2);
    PushBoolean(interpreter, equal);
}

void TPDFPostScriptNeOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    if (interpreter.FStack.Count() < 2)
        return;
    bool equal = AreEqual(Operand(interpreter, 1), Operand(interpreter, 0));
    Drop(interpreter, 2);
    PushBoolean(interpreter, !equal);
}

void TPDFPostScriptGeOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    Compare(interpreter, [](double a, double b) { return a >= b; });
}

void TPDFPostScriptGtOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    Compare(interpreter, [](double a, double b) { return a > b; });
}

void TPDFPostScriptLeOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    Compare(interpreter, [](double a, double b) { return a <= b; });
}

void TPDFPostScriptLtOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    Compare(interpreter, [](double a, double b) { return a < b; });
}

void TPDFPostScriptAndOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    Logical(interpreter, [](auto a, auto b) { return a & b; });
}

void TPDFPostScriptOrOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    Logical(interpreter, [](auto a, auto b) { return a | b; });
}

void TPDFPostScriptXorOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    Logical(interpreter, [](auto a, auto b) { return a ^ b; });
}

void TPDFPostScriptNotOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    TPDFBase* x = Operand(interpreter, 0);
    if (IsBoolean(x)) {
        bool value = x->GetBooleanValue();
        Drop(interpreter, 1);
        PushBoolean(interpreter, !value);
    } else if (IsInteger(x)) {
        int32_t value = x->GetIntegerValue();
        Drop(interpreter, 1);
        // An integer has its bits inverted: 52 not gives -53.
        PushInteger(interpreter, ~value);
    }
}

void TPDFPostScriptBitShiftOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    TPDFBase* value = Operand(interpreter, 1);
    TPDFBase* shift = Operand(interpreter, 0);
    if (!IsInteger(value) || !IsInteger(shift))
        return;
    // The unsigned pattern makes a right shift bring in zeros even for a negative value: -1 -28
    // bitshift gives 15, not -1.
    auto bits = static_cast<uint32_t>(value->GetIntegerValue());
    int32_t count = shift->GetIntegerValue();
    // Bits shifted out are lost and zeros come in, on the 32-bit pattern.
    uint32_t result = 0;
    // C++ does not define shifts by 32 or more on a 32-bit value, so such counts keep the result
    // 0. A positive count shifts left, a negative one right: 7 3 bitshift gives 56 and 142 -3
    // bitshift gives 17.
    if (count > -32 && count < 32)
        result = count >= 0 ? bits << count : bits >> -count;
    Drop(interpreter, 2);
    PushInteger(interpreter, static_cast<int32_t>(result));
}

void TPDFPostScriptDupOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    // The same object is pushed again, not a copy of it. A put through one of the two references
    // to an array, dictionary or string therefore shows through the other.
    if (TPDFBasePtr top = interpreter.FStack.Peek())
        interpreter.FStack.Push(top);
}

void TPDFPostScriptExchangeOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    interpreter.FStack.Exchange();
}

void TPDFPostScriptPopOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    interpreter.FStack.Pop();
}

void TPDFPostScriptCopyOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    TPDFBase* n = Operand(interpreter, 0);
    if (!IsInteger(n))
        return;
    int32_t count = n->GetIntegerValue();
    // The count itself occupies one place, so only the elements beneath it may be copied.
    if (count < 0 || count > interpreter.FStack.Count() - 1)
        return;
    interpreter.ChargeOperations(count);
    Drop(interpreter, 1);
    // Each push moves the group one place down, so the same index reaches the next element every
    // time. With a b c and a count of 2, the first turn pushes b, the second c, leaving a b c b c.
    for (int i = 0; i < count; ++i)
        interpreter.FStack.Push(interpreter.FStack.PeekAtIndex(count - 1));
}

void TPDFPostScriptIndexOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    TPDFBase* n = Operand(interpreter, 0);
    if (!IsInteger(n))
        return;
    int32_t index = n->GetIntegerValue();
    // One place goes to the index itself and at least one element must remain, hence the 2. With
    // "a b c 1 index" the stack counts 4, so indexes 0 to 2 are valid, and 1 pushes b.
    if (index < 0 || index > interpreter.FStack.Count() - 2)
        return;
    Drop(interpreter, 1);
    interpreter.FStack.Push(interpreter.FStack.PeekAtIndex(index));
}

void TPDFPostScriptRollOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    TPDFBase* n = Operand(interpreter, 1);
    TPDFBase* j = Operand(interpreter, 0);
    if (!IsInteger(n) || !IsInteger(j))
        return;
    int32_t count = n->GetIntegerValue();
    if (count < 0 || count > interpreter.FStack.Count() - 2)
        return;
    // The shift is widened to 64 bits so that adding an element's position to an extreme value
    // cannot overflow.
    int64_t shift = j->GetIntegerValue();
    Drop(interpreter, 2);
    if (count == 0)
        return;
    interpreter.ChargeOperations(count);
    std::vector<TPDFBasePtr> elements(static_cast<size_t>(count));
    // The top comes off first, so filling from the end puts the lowest element of the group at
    // position 0.
    for (int i = count - 1; i >= 0; --i)
        elements[static_cast<size_t>(i)] = interpreter.FStack.Pop();
    // Element i (counted from the bottom of the rolled group) moves up by the shift.
    std::vector<TPDFBasePtr> rolled(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        // C++ remainders can be negative; adding count and reducing again brings the target into 0
        // to count - 1. For a b c and shift 1, a goes to 1, b to 2 and c to 0, giving c a b; with
        // shift -1, a goes to 2, giving b c a.
        int64_t target = ((i + shift) % count + count) % count;
        rolled[static_cast<size_t>(target)] = elements[static_cast<size_t>(i)];
    }
    for (TPDFBasePtr& element : rolled)
        interpreter.FStack.Push(std::move(element));
}

void TPDFPostScriptIfOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    TPDFBase* condition = Operand(interpreter, 1);
    // The procedure is held by a counted pointer because popping the operands may release the
    // stack's last reference to it before it runs. The condition needs no such care, as its value
    // is read before the pop.
    TPDFPtr<TPDFPostScriptArray> procedure(AsProcedure(Operand(interpreter, 0)));
    if (!IsBoolean(condition) || !procedure)
        return;
    bool run = condition->GetBooleanValue();
    Drop(interpreter, 2);
    if (run)
        interpreter.Execute(procedure.Get());
}

void TPDFPostScriptIfElseOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    TPDFBase* condition = Operand(interpreter, 2);
    TPDFPtr<TPDFPostScriptArray> whenTrue(AsProcedure(Operand(interpreter, 1)));
    TPDFPtr<TPDFPostScriptArray> whenFalse(AsProcedure(Operand(interpreter, 0)));
    if (!IsBoolean(condition) || !whenTrue || !whenFalse)
        return;
    bool run = condition->GetBooleanValue();
    // The operands go before the chosen procedure runs, so its code finds on top whatever lay
    // beneath them.
    Drop(interpreter, 3);
    interpreter.Execute(run ? whenTrue.Get() : whenFalse.Get());
}

void TPDFPostScriptForOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    TPDFBase* initial = Operand(interpreter, 3);
    TPDFBase* increment = Operand(interpreter, 2);
    TPDFBase* limit = Operand(interpreter, 1);
    TPDFPtr<TPDFPostScriptArray> procedure(AsProcedure(Operand(interpreter, 0)));
    if (!IsNumber(initial) || !IsNumber(increment) || !IsNumber(limit) || !procedure)
        return;
    // One real among the three numbers makes the whole loop count in reals, and the body then
    // receives reals.
    bool integers = IsInteger(initial) && IsInteger(increment) && IsInteger(limit);
    double start = initial->GetDoubleValue();
    double step = increment->GetDoubleValue();
    double end = limit->GetDoubleValue();
    Drop(interpreter, 4);
    // A step of zero would never reach the limit. The operands are consumed and the body does not
    // run.
    if (step == 0)
        return;
    if (integers) {
        auto value = static_cast<int64_t>(start);
        auto stepValue = static_cast<int64_t>(step);
        auto endValue = static_cast<int64_t>(end);
        // The direction of the step decides which side of the limit ends the loop, and the limit
        // itself is included: 1 1 3 pushes 1, 2, 3, while 3 -1 1 pushes 3, 2, 1. With 1 1 0 the
        // body never runs.
        while (stepValue > 0 ? value <= endValue : value >= endValue) {
            interpreter.FStack.Push(PDFMakePostScriptInteger(value));
            if (!RunLoopBody(interpreter, procedure.Get()))
                break;
            // The 64-bit counter can step past a limit of 2147483647, where a 32-bit one would
            // overflow before the test could fail.
            value += stepValue;
        }
    } else {
        // The step is added up in double arithmetic, so rounding decides whether a value near the
        // limit still gets its turn.
        for (double value = start; step > 0 ? value <= end : value >= end; value += step) {
            interpreter.FStack.Push(MakePDF<TPDFDouble>(value));
            if (!RunLoopBody(interpreter, procedure.Get()))
                break;
        }
    }
}

void TPDFPostScriptRepeatOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    TPDFBase* n = Operand(interpreter, 1);
    TPDFPtr<TPDFPostScriptArray> procedure(AsProcedure(Operand(interpreter, 0)));
    if (!IsInteger(n) || n->GetIntegerValue() < 0 || !procedure)
        return;
    int32_t count = n->GetIntegerValue();
    Drop(interpreter, 2);
    // A count of zero consumes the operands and runs nothing.
    for (int32_t i = 0; i < count; ++i)
        if (!RunLoopBody(interpreter, procedure.Get()))
            break;
}

void TPDFPostScriptLoopOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    TPDFPtr<TPDFPostScriptArray> procedure(AsProcedure(Operand(interpreter, 0)));
    if (!procedure)
        return;
    Drop(interpreter, 1);
    // Only exit or the operation budget end it.
    while (RunLoopBody(interpreter, procedure.Get())) {
    }
}

void TPDFPostScriptExitOperator::Execute(TPDFPostScriptInterpreter& /*interpreter*/)
{
    throw EPDFPostScriptExit();
}

void TPDFPostScriptArrayOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    TPDFBase* n = Operand(interpreter, 0);
    if (!IsInteger(n) || n->GetIntegerValue() < 0 || n->GetIntegerValue() > MaxCompositeLength)
        return;
    int32_t count = n->GetIntegerValue();
    // The charge comes before the allocation and grows with the length, so a program that makes
    // large arrays over and over uses up its budget accordingly.
    interpreter.ChargeOperations(count);
    Drop(interpreter, 1);
    // The elements share one zero: put replaces elements, it never changes them.
    TPDFBasePtr zero = MakePDF<TPDFInteger>(0);
    TPDFBasePtr array = MakePDF<TPDFPostScriptArray>(std::vector<TPDFBasePtr>(static_cast<size_t>(count), zero));
    // The array holds only a number now, but a later put can place it inside itself; taking it in
    // charge lets the interpreter break such a cycle.
    interpreter.AdoptComposite(array);
    interpreter.FStack.Push(std::move(array));
}

void TPDFPostScriptStringOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    TPDFBase* n = Operand(interpreter, 0);
    if (!IsInteger(n) || n->GetIntegerValue() < 0 || n->GetIntegerValue() > MaxCompositeLength)
        return;
    int32_t count = n->GetIntegerValue();
    // A string costs one extra operation for each full 64 bytes: 640 bytes add 10, and fewer than
    // 64 add none beyond the operator itself.
    interpreter.ChargeOperations(count / 64);
    Drop(interpreter, 1);
    // The string starts out as count zero bytes. It holds no references to other objects, so it
    // can form no cycle and is not adopted.
    interpreter.FStack.Push(MakePDF<TPDFPostScriptString>(std::string(static_cast<size_t>(count), '\0')));
}

void TPDFPostScriptDictOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    // The number is the capacity the program asks for. Its value is not used, since the dictionary
    // grows as entries are added.
    if (!IsNumber(Operand(interpreter, 0)))
        return;
    Drop(interpreter, 1);
    TPDFBasePtr dictionary = MakePDF<TPDFPostScriptDictionary>();
    interpreter.AdoptComposite(dictionary);
    interpreter.FStack.Push(std::move(dictionary));
}

void TPDFPostScriptBeginOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    TPDFPtr<TPDFPostScriptDictionary> dictionary(AsDictionary(Operand(interpreter, 0)));
    if (!dictionary)
        return;
    // The limit is tested before the operand is popped. It bounds a program that keeps beginning
    // dictionaries without ending them.
    if (interpreter.FDictionaryStack.size() >= MaxDictionaryStackCount)
        RaiseError("The PostScript dictionary stack is full.");
    Drop(interpreter, 1);
    interpreter.FDictionaryStack.push_back(dictionary);
}

void TPDFPostScriptEndOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    if (!interpreter.FDictionaryStack.empty())
        interpreter.FDictionaryStack.pop_back();
}

void TPDFPostScriptDefOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    TPDFBase* key = Operand(interpreter, 1);
    TPDFPostScriptDictionary* dictionary = interpreter.GetCurrentDictionary();
    // The key must be a name; a string is not accepted here, unlike in put. Without a begun
    // dictionary there is nowhere to define, and both operands stay on the stack.
    if (!key || key->GetObjectType() != otName || !dictionary || interpreter.FStack.Count() < 2)
        return;
    // The key's text is copied first, because popping the key may destroy it. The value lies on
    // top and so comes off before the key.
    std::string name = static_cast<TPDFName*>(key)->FValue;
    TPDFBasePtr value = interpreter.FStack.Pop();
    interpreter.FStack.Pop();
    dictionary->Add(std::move(name), std::move(value));
}

void TPDFPostScriptPutOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    if (interpreter.FStack.Count() < 3)
        return;
    TPDFBase* target = Operand(interpreter, 2);
    TPDFBase* key = Operand(interpreter, 1);
    if (auto* array = AsProcedure(target)) {
        // The index is checked before anything is popped, so a put outside the array leaves all
        // three operands in place.
        if (!IsInteger(key) || key->GetIntegerValue() < 0 || key->GetIntegerValue() >= array->Count())
            return;
        int32_t index = key->GetIntegerValue();
        TPDFBasePtr value = interpreter.FStack.Pop();
        // The array may have no holder but the operand stack, as when it was just made, so it is
        // kept alive across the Drop until the element has been replaced.
        TPDFPtr<TPDFPostScriptArray> keep(array);
        Drop(interpreter, 2);
        keep->Put(index, std::move(value));
    } else if (auto* dictionary = AsDictionary(target)) {
        std::string name;
        if (!GetKey(key, name))
            return;
        TPDFBasePtr value = interpreter.FStack.Pop();
        TPDFPtr<TPDFPostScriptDictionary> keep(dictionary);
        Drop(interpreter, 2);
        keep->Add(std::move(name), std::move(value));
    } else if (auto* text = dynamic_cast<TPDFPostScriptString*>(target)) {
        TPDFBase* value = Operand(interpreter, 0);
        if (!IsInteger(key) || key->GetIntegerValue() < 0 || key->GetIntegerValue() >= static_cast<int32_t>(text->FValue.size()) ||
            !IsInteger(value))
            return;
        // The string is changed in place while the stack still holds it. Only the low byte of the
        // value is stored: 321 stores 65, and -1 stores 255.
        text->FValue[static_cast<size_t>(key->GetIntegerValue())] = static_cast<char>(value->GetIntegerValue() & 0xFF);
        Drop(interpreter, 3);
    }
}

void TPDFPostScriptGetOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    if (interpreter.FStack.Count() < 2)
        return;
    TPDFBase* source = Operand(interpreter, 1);
    TPDFBase* key = Operand(interpreter, 0);
    TPDFBasePtr result;
    if (auto* dictionary = AsDictionary(source)) {
        std::string name;
        if (!GetKey(key, name))
            return;
        // A missing key leaves result empty. The operands are then still consumed further down,
        // but nothing is pushed.
        dictionary->TryGetValue(name, result);
    } else if (interpreter.IsFontProgram(source)) {
        // A font program answers any key with itself, so code that looks into a font this way
        // receives the font again and its next operators find it as their operand.
        result = source;
    } else if (auto* array = AsProcedure(source)) {
        // Elements returns null outside the array, so this covers negative and too large indexes
        // without a separate range test.
        if (!IsInteger(key) || !array->Elements(key->GetIntegerValue()))
            return;
        result = array->Elements(key->GetIntegerValue());
    } else if (auto* text = dynamic_cast<TPDFPostScriptString*>(source)) {
        if (!IsInteger(key) || key->GetIntegerValue() < 0 || key->GetIntegerValue() >= static_cast<int32_t>(text->FValue.size()))
            return;
        // The byte is read as unsigned, so 200 comes back as 200 even where char is signed, where
        // it would otherwise be -56.
        result = MakePDF<TPDFInteger>(static_cast<uint8_t>(text->FValue[static_cast<size_t>(key->GetIntegerValue())]));
    } else {
        return;
    }
    // The result holds its own reference by now, so it survives if popping destroys the array or
    // dictionary it came from.
    Drop(interpreter, 2);
    if (result)
        interpreter.FStack.Push(result);
}

void TPDFPostScriptKnownOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    auto* dictionary = AsDictionary(Operand(interpreter, 1));
    std::string name;
    if (!dictionary || !GetKey(Operand(interpreter, 0), name))
        return;
    bool known = dictionary->Contains(name);
    Drop(interpreter, 2);
    PushBoolean(interpreter, known);
}

void TPDFPostScriptMarkOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    interpreter.FStack.Push(MakePDF<TPDFPostScriptMark>());
}

// Access rights are not tracked: the object stays on the stack unchanged, ready for the next
// operator. The same goes for the two operators that follow.
void TPDFPostScriptReadonlyOperator::Execute(TPDFPostScriptInterpreter& /*interpreter*/)
{
}

void TPDFPostScriptExecuteOnlyOperator::Execute(TPDFPostScriptInterpreter& /*interpreter*/)
{
}

void TPDFPostScriptNoAccessOperator::Execute(TPDFPostScriptInterpreter& /*interpreter*/)
{
}

void TPDFPostScriptCurrentDictionaryOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    if (TPDFPostScriptDictionary* dictionary = interpreter.GetCurrentDictionary())
        interpreter.FStack.Push(TPDFBasePtr(dictionary));
}

void TPDFPostScriptCurrentFileOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    // Outside Execute(data) there is no file being read, and nothing is pushed.
    if (interpreter.FParser && interpreter.FFile)
        interpreter.FStack.Push(TPDFBasePtr(interpreter.FFile.Get()));
}

void TPDFPostScriptReadStringOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    auto* file = dynamic_cast<TPDFPostScriptFile*>(Operand(interpreter, 1));
    TPDFPtr<TPDFPostScriptString> text(dynamic_cast<TPDFPostScriptString*>(Operand(interpreter, 0)));
    if (!file || !file->FParser || !text)
        return;
    // A separate reference to the parser is taken because popping may destroy the file object that
    // holds it.
    std::shared_ptr<TPDFPostScriptFileParser> parser = file->FParser;
    Drop(interpreter, 2);
    bool complete = false;
    // The length of the string operand sets how many bytes are asked for, and its contents are
    // replaced by what was read. When the file is the current one, this is the parser the program
    // itself is read from.
    text->FValue = parser->ReadString(static_cast<int64_t>(text->FValue.size()), complete);
    interpreter.FStack.Push(TPDFBasePtr(text.Get()));
    PushBoolean(interpreter, complete);
}

void TPDFPostScriptCloseFileOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    auto* file = dynamic_cast<TPDFPostScriptFile*>(Operand(interpreter, 0));
    if (!file)
        return;
    // Only the file that the innermost Execute(data) is reading can end that run; another file
    // object is merely popped. The comparison needs the file, so it is made before the pop.
    bool current = file->FParser && file->FParser == interpreter.FParser;
    Drop(interpreter, 1);
    // The flag is looked at between the objects read from the data, so a procedure that calls
    // closefile still runs to its end.
    if (current)
        interpreter.FFileIsClosed = true;
}

void TPDFPostScriptEexecOperator::Execute(TPDFPostScriptInterpreter& /*interpreter*/)
{
}

void TPDFPostScriptDefineFontOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    std::string name;
    TPDFPtr<TPDFPostScriptDictionary> dictionary(AsDictionary(Operand(interpreter, 0)));
    if (!dictionary || !GetKey(Operand(interpreter, 1), name))
        return;
    Drop(interpreter, 2);
    // The dictionary outlives the pop through its counted pointer. A derived interpreter may
    // return null here, in which case the operands are gone, no font is registered and nothing is
    // pushed.
    TPDFBasePtr program = interpreter.CreateFontProgram(dictionary.Get());
    if (!program)
        return;
    interpreter.FFontDirectory->Add(name, program);
    interpreter.FStack.Push(program);
}

void TPDFPostScriptFindFontOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    std::string name;
    if (!GetKey(Operand(interpreter, 0), name))
        return;
    Drop(interpreter, 1);
    TPDFBasePtr program;
    // The directory is an ordinary dictionary that a program can fill by itself, so the entry
    // found is pushed only if the interpreter recognizes it as a font program.
    if (interpreter.FFontDirectory->TryGetValue(name, program) && interpreter.IsFontProgram(program.Get()))
        interpreter.FStack.Push(program);
}

void TPDFPostScriptFontDirectoryOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    // The interpreter's own dictionary is pushed, not a copy, so what a program puts into it is
    // seen by findfont.
    interpreter.FStack.Push(TPDFBasePtr(interpreter.FFontDirectory.Get()));
}

void TPDFPostScriptSystemDictOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    interpreter.FStack.Push(TPDFBasePtr(interpreter.FSystemDictionary.Get()));
}

void TPDFPostScriptUserDictOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    // FindValue falls back on this same dictionary, so entries added through the pushed reference
    // are found even when it is not on the dictionary stack.
    interpreter.FStack.Push(TPDFBasePtr(interpreter.FUserDictionary.Get()));
}

void TPDFPostScriptStandardEncodingOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    // Codes the published table leaves undefined also carry the Latin-1 accents and letters
    // found in fonts from Windows producers; the codes it defines keep their glyphs.
    static constexpr std::pair<int, const char*> Extra[] = {
        {144, "dotlessi"}, {145, "grave"}, {146, "acute"}, {147, "circumflex"}, {148, "tilde"}, {149, "macron"},
        {150, "breve"}, {151, "dotaccent"}, {152, "dieresis"}, {154, "ring"}, {155, "cedilla"}, {157, "hungarumlaut"},
        {158, "ogonek"}, {159, "caron"}, {160, "space"}, {176, "degree"}, {181, "mu"}, {190, "threequarters"},
        {192, "Agrave"}, {201, "Eacute"}, {204, "Igrave"}, {209, "Ntilde"}, {210, "Ograve"}, {211, "Oacute"},
        {212, "Ocircumflex"}, {213, "Otilde"}, {214, "Odieresis"}, {215, "multiply"}, {216, "Oslash"},
        {217, "Ugrave"}, {218, "Uacute"}, {219, "Ucircumflex"}, {220, "Udieresis"}, {221, "Yacute"}, {222, "Thorn"},
        {223, "germandbls"}, {224, "agrave"}, {226, "acircumflex"}, {228, "adieresis"}, {229, "aring"}, {230, "ae"},
        {231, "ccedilla"}, {236, "igrave"}, {237, "iacute"}, {238, "icircumflex"}, {239, "idieresis"}, {240, "eth"},
        {242, "ograve"}, {243, "oacute"}, {244, "ocircumflex"}, {246, "odieresis"}, {247, "divide"},
        {252, "udieresis"}, {253, "yacute"}, {254, "thorn"}, {255, "ydieresis"}};
    // The table is copied, so the additions below stay out of the shared one. Every call builds a
    // new array, and a program can put its own glyph names into it without affecting later calls.
    TPDFGlyphNameTable names = PDFStandardEncodingTable;
    for (const auto& [code, name] : Extra)
        if (!names[static_cast<size_t>(code)])
            names[static_cast<size_t>(code)] = name;
    std::vector<TPDFBasePtr> elements;
    elements.reserve(names.size());
    // Codes that are still without a glyph get the name .notdef, so every element of the array is
    // a name.
    for (const char* name : names)
        elements.push_back(MakePDF<TPDFName>(name ? name : ".notdef"));
    interpreter.ChargeOperations(static_cast<int64_t>(names.size()));
    TPDFBasePtr array = MakePDF<TPDFPostScriptArray>(std::move(elements));
    interpreter.AdoptComposite(array);
    interpreter.FStack.Push(std::move(array));
}

void TPDFPostScriptType1FontCustomOperator::Execute(TPDFPostScriptInterpreter& interpreter)
{
    // The token list is filled on first use and kept with the operator object for later
    // executions.
    if (FTokens.empty())
        InitializeTokens();
    for (const std::string& token : FTokens) {
        TPDFBasePtr procedure;
        // The tokens are alternatives tried in order: the first one defined is run and the rest
        // are ignored. When none is defined, nothing happens. The local reference keeps the value
        // alive while it runs, even if the program replaces its definition.
        if (interpreter.FindValue(token, procedure)) {
            // The value found may be an operator that looks up the same token again;
            // ExecuteProcedure counts each such step as a level, so the recursion ends at the
            // depth bound.
            interpreter.ExecuteProcedure(procedure.Get());
            return;
        }
    }
}

void PDFRegisterPostScriptOperators(TPDFPostScriptOperatorFactory& factory)
{
// The operator list takes two macros, and here both are the same one, since registration needs
// only the class and its Name; the variadic part absorbs further arguments. An operator added to
// that list is registered without a change here.
#define QUILLAN_REGISTER_POSTSCRIPT_OPERATOR(ClassName, OperatorName, ...) \
    factory.RegisterOperator<ClassName>(ClassName::Name);
    QUILLAN_POSTSCRIPT_OPERATORS(QUILLAN_REGISTER_POSTSCRIPT_OPERATOR, QUILLAN_REGISTER_POSTSCRIPT_OPERATOR)
#undef QUILLAN_REGISTER_POSTSCRIPT_OPERATOR
}

} // namespace quillan
