#pragma once

#include <string>

namespace quillan::test {

struct TRun {
    int Status = -1;
    std::string Output; // standard output and standard error together
};

// Runs the command-line tool built with the tests. The caller passes only paths and options it
// chose itself, quoted where needed, so the command line holds nothing from outside.
TRun RunCli(const std::string& arguments);
// The same with standard error apart: Output holds standard output only, Errors the rest.
struct TSeparateRun {
    int Status = -1;
    std::string Output;
    std::string Errors;
};
TSeparateRun RunCliApart(const std::string& arguments);

} // namespace quillan::test
