#pragma once

#include "PDFFunction.h"
#include "pdf/postscript/PDFCalculatorProgram.h"
#include "pdf/postscript/PDFPostScriptInterpreter.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillan {

// Type 4: a program of the PostScript calculator language.
class TPDFPostScriptCalculatorFunction : public TPDFCustomFunction {
public:
    // The calculator language has no loops: a real program needs a few hundred steps, and it
    // may run for every pixel of a shading. A program that runs longer once is not run again.
    static constexpr int64_t MaxOperationCount = 10000;

    int Number() const override { return 4; }
    // Parses the program: it must be exactly one procedure (a format error otherwise).
    void Read(TPDFDictionary* dictionary, const std::string& data) override;
    // Pushes the arguments as reals, runs the program and takes the n outputs from the stack.
    // A run that fails (a division by zero, too much work) or leaves too few values gives
    // PDFInvalidValue for the missing outputs, which the range turns into its minimum. After
    // a run that took too much work, every run gives that at once: the interpreter is gone.
    std::vector<double> PerformTransformation(const std::vector<double>& arguments) override;

    std::string FCode;
    std::vector<TPDFBasePtr> FProgram;
    std::unique_ptr<TPDFPostScriptInterpreter> FInterpreter;
    // The program compiled, when it can be: evaluations then take neither the lock nor the
    // interpreter.
    std::optional<TPDFCalculatorProgram> FCompiled;

protected:
    bool IsSameData(const TPDFCustomFunction& other) const override;

private:
    // One function object may be shared by pages rendered on several threads; its interpreter
    // serves one evaluation at a time.
    std::mutex FLock;
    // Set once a run took too much work: every later run gives no values at once.
    std::atomic<bool> FTooLong{false};
};

// The two calculator programs that only move a gray level into the black of CMYK: (0, 0, 0, t).
class TPDFPostScriptGrayToCMYKColorFunction : public TPDFPostScriptCalculatorFunction {
public:
    void Read(TPDFDictionary* dictionary, const std::string& data) override;
    std::vector<double> PerformTransformation(const std::vector<double>& arguments) override;
};

} // namespace quillan
