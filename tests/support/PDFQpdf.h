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

} // namespace quillan::test
