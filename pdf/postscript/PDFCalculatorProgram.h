#pragma once

#include "pdf/base/PDFBase.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quillan {

// A calculator program compiled once into instructions over plain values (integers, reals,
// booleans), so that an evaluation allocates nothing, takes no lock and dispatches on a
// byte. It computes exactly what the interpreter computes, step budget and stack limit
// included. What the compiled form cannot represent is left to the interpreter: Compile
// refuses programs that use other operators or procedures other than as the operands of
// if and ifelse, and Run says so when an operand is of a kind it does not hold (an if whose
// condition is no boolean, which the interpreter leaves on the stack with its procedure).
class TPDFCalculatorProgram {
public:
    enum class TResult {
        rOk,
        // The interpreter would stop with an error: no outputs.
        rFailed,
        // The step budget ran out: no outputs, for this input or any other.
        rTooLong,
        // Not representable here: the interpreter must run this evaluation.
        rUnsupported,
    };

    // None when the program needs the interpreter.
    static std::optional<TPDFCalculatorProgram> Compile(const std::vector<TPDFBasePtr>& program, int64_t maxOperations);

    // Pushes the arguments as reals, runs, and pops outputs.size() values into outputs (the
    // last popped is output 0); a value that is no number gives PDFInvalidValue.
    TResult Run(std::span<const double> arguments, std::span<double> outputs) const;

    enum class TOpCode : uint8_t;
    struct TInstruction {
        TOpCode Code;
        // The literal's value, or for if/ifelse the lengths of the procedures that follow.
        int32_t Integer = 0;
        int32_t Second = 0;
        double Real = 0;
    };

private:
    std::vector<TInstruction> FCode;
    int64_t FMaxOperations = 0;
};

} // namespace quillan
