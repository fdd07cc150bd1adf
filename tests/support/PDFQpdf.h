#pragma once

#include <string>
#include <vector>

namespace quillan::test {

// The qpdf program when it is installed, else none.
const char* QpdfPath();

// Runs qpdf directly (no shell) on the given file with fixed options, as
// "qpdf OPTIONS... input output", in a private scratch folder; returns the output file, or
// empty data when qpdf is missing or failed.
std::string RunQpdf(const std::string& input, const std::vector<std::string>& options);

struct TQpdfReport {
    // qpdf's exit status: 0 clean, 2 errors, 3 warnings; -1 when qpdf is missing or failed to run.
    int Status = -1;
    // Standard output and standard error together.
    std::string Output;
};

// Runs "qpdf OPTIONS... input" without an output file (--check, --json...) and gives what it
// reported.
TQpdfReport InspectWithQpdf(const std::string& input, const std::vector<std::string>& options);

} // namespace quillan::test
