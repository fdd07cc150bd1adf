/*
 * Holds the compiled calculator to the PostScript interpreter, which serves as the reference for
 * results and failures. Source text is parsed once, and the same parsed objects go to Compile and,
 * through Interpret, to the interpreter, so a mismatch cannot come from parsing. Compile gives an
 * empty optional for a program it does not take; Run reports what shows only with the arguments:
 * success, failure, too many steps or an unsupported case. The other tests pin down the refused
 * programs and the exact limits.
 */
#include "pdf/postscript/PDFCalculatorProgram.h"
#include "pdf/postscript/PDFPostScriptFileParser.h"
#include "pdf/postscript/PDFPostScriptInterpreter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace quillan {
namespace {

using TResult = TPDFCalculatorProgram::TResult;

std::vector<TPDFBasePtr> ParseProgram(const std::string& code)
{
    TPDFPostScriptFileParser parser;
    std::vector<TPDFBasePtr> objects = parser.Read(code, 0);
    EXPECT_EQ(objects.size(), 1u);
    // The size check above does not end the function, so an empty result must be caught here
    // before objects[0] is read.
    auto* procedure = objects.empty() ? nullptr : dynamic_cast<TPDFPostScriptArray*>(objects[0].Get());
    // Returns the body without its outer braces. The copied smart pointers keep the elements alive
    // after the parsed procedure is gone.
    return procedure ? procedure->FElements : std::vector<TPDFBasePtr>{};
}

// What the interpreter gives, as the calculator function runs it; none when it stops.
std::optional<std::vector<double>> Interpret(const std::vector<TPDFBasePtr>& program, const std::vector<double>& arguments,
                                             size_t outputs, int64_t maxOperations)
{
    TPDFPostScriptInterpreter interpreter;
    interpreter.FMaxOperationCount = maxOperations;
    // A slot whose popped value is not a number keeps PDFInvalidValue, and the compiled form must
    // produce the same.
    std::vector<double> results(outputs, PDFInvalidValue);
    try {
        for (double argument : arguments)
            interpreter.FStack.Push(MakePDF<TPDFDouble>(argument));
        interpreter.Execute(program);
        // The top of the stack is the last output, so the slots fill from the end: a stack of a b
        // c, c on top, gives {a, b, c}.
        for (size_t i = outputs; i-- > 0;) {
            TPDFBasePtr value = interpreter.FStack.Pop();
            if (PDFIsPostScriptNumber(value.Get()))
                results[i] = value->GetDoubleValue();
        }
    } catch (const EPDFException&) {
        return std::nullopt;
    }
    return results;
}

// Unlike ==, this treats a NaN as equal to an identical NaN and tells 0.0 from -0.0.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every program runs on the compiled form and through the interpreter over a spread of
// inputs, with the same outputs to the bit (or the same failure).
TEST(CalculatorProgram, ComputesWhatTheInterpreterComputes)
{
    // The list includes failure as well as success: "0 ln" stops the interpreter for every input,
    // so the compiled run must not report rOk there.
    const std::vector<std::string> programs = {
        "{ 0.5 mul }",
        "{ 2 1 roll exch }",
        "{ dup 0.5 gt { 1 exch sub } { 2 mul } ifelse }",
        "{ 360 mul sin 2 div 0.5 add dup cos exch }",
        "{ dup mul 3 copy add add 4 1 roll pop }",
        "{ 100 mul cvi 7 mod 3 idiv 2 bitshift 5 and 1 or 6 xor not neg abs }",
        "{ 10 mul floor 2 mod 0 eq { 1 } { 0 } ifelse dup 0 ne exch 1 index and }",
        "{ dup 0.3 lt { pop 0 0 1 } { dup 0.6 lt { 0.3 sub 3.3 mul 0 1 } { 1 0 0 } ifelse } ifelse }",
        "{ 2 exp 1 add sqrt ln 10 log mul atan 45 div round truncate ceiling cvr }",
        "{ 1 2 3 4 5 6 7 8 5 -2 roll 8 { add } repeat }",
        "{ 0.5 sub dup abs 0.0001 lt { pop 1 } if 1 exch div }",
        "{ true false and { 1 } if 2147483647 1 add 3 1 roll }",
        "{ 3 index 4 index 0 copy pop pop mark }",
        "{ exch pop 0 le 0 1 ifelse }",
        "{ pop pop pop pop pop 1 exch }",
        "{ 0 ln }",
    };
    const std::vector<double> inputs = {0, 0.1, 0.25, 0.3, 0.5, 0.6, 0.75, 1, -1, 1e9, std::nan("")};
    int compiled = 0;
    for (const std::string& code : programs) {
        SCOPED_TRACE(code);
        std::vector<TPDFBasePtr> program = ParseProgram(code);
        std::optional<TPDFCalculatorProgram> compiledProgram = TPDFCalculatorProgram::Compile(program, 10000);
        if (!compiledProgram)
            continue;
        ++compiled;
        for (double a : inputs) {
            // b is pushed last and lies on top, so it picks the branches: with "dup 0.5 gt", 0.2
            // is doubled to 0.4, while 0.9 becomes about 0.1.
            for (double b : {0.2, 0.9}) {
                SCOPED_TRACE(std::to_string(a) + " " + std::to_string(b));
                std::vector<double> arguments = {a, b};
                std::optional<std::vector<double>> expected = Interpret(program, arguments, 3, 10000);
                std::vector<double> outputs(3, 0);
                TResult result = compiledProgram->Run(arguments, outputs);
                // Run may decline particular arguments; there is then no compiled result to
                // compare.
                if (result == TResult::rUnsupported)
                    continue;
                ASSERT_EQ(result == TResult::rOk, expected.has_value());
                if (!expected)
                    continue;
                for (size_t i = 0; i < outputs.size(); ++i)
                    EXPECT_TRUE(SameBits(outputs[i], (*expected)[i])) << i << ": " << outputs[i] << " against " << (*expected)[i];
            }
        }
    }
    // The loops and marks are left to the interpreter; the calculator programs compile.
    EXPECT_EQ(compiled, static_cast<int>(programs.size()) - 2);
}

TEST(CalculatorProgram, ProgramsOutsideTheCompiledFormAreRefused)
{
    // In the refused conditionals an operator stands between a procedure and its if or ifelse; the
    // accepted programs put the procedures directly before it.
    for (const std::string code : {"{ { 1 } }", "{ { 1 } dup if }", "{ /x 1 def }", "{ 1 array }", "{ unknownname }",
                                   "{ 3 { 1 } repeat }", "{ { 1 } { 2 } exch ifelse }", "{ 1 { 2 } exch if }"}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(TPDFCalculatorProgram::Compile(ParseProgram(code), 10000));
    }
}

TEST(CalculatorProgram, StepBudgetStackLimitAndUnrepresentableOperands)
{
    std::vector<double> outputs(1);
    std::string longProgram = "{";
    // Each round adds two operators, 12000 in all: over the budget of 10000 but within 20000.
    for (int i = 0; i < 6000; ++i)
        longProgram += " dup pop";
    auto program = TPDFCalculatorProgram::Compile(ParseProgram(longProgram + " }"), 10000);
    ASSERT_TRUE(program);
    EXPECT_EQ(program->Run(std::vector<double>{1}, outputs), TResult::rTooLong);
    // Within the budget it runs.
    program = TPDFCalculatorProgram::Compile(ParseProgram(longProgram + " }"), 20000);
    EXPECT_EQ(program->Run(std::vector<double>{1}, outputs), TResult::rOk);
    EXPECT_EQ(outputs[0], 1);

    // 10001 values on the stack stop the run, as the interpreter's stack does.
    program = TPDFCalculatorProgram::Compile(ParseProgram("{ 10000 { dup } repeat }"), 100000);
    EXPECT_FALSE(program);
    std::string pushes = "{";
    // The pushes are written out one by one because Compile refuses repeat.
    for (int i = 0; i < 10000; ++i)
        pushes += " 1";
    program = TPDFCalculatorProgram::Compile(ParseProgram(pushes + " }"), 100000);
    ASSERT_TRUE(program);
    // The argument counts towards the limit: 1 + 10000 values is one too many, while the same
    // program without arguments just fits.
    EXPECT_EQ(program->Run(std::vector<double>{1}, outputs), TResult::rFailed);
    EXPECT_EQ(program->Run(std::vector<double>{}, outputs), TResult::rOk);

    // An if whose condition is no boolean leaves its procedure on the interpreter's stack.
    program = TPDFCalculatorProgram::Compile(ParseProgram("{ { 2 } if }"), 10000);
    ASSERT_TRUE(program);
    // The condition is the argument 0.5, known only at run time, so Compile accepts the program
    // and Run reports the case.
    EXPECT_EQ(program->Run(std::vector<double>{0.5}, outputs), TResult::rUnsupported);
}

} // namespace
} // namespace quillan
