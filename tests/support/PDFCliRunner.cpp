/*
 * Runs the tool through popen, so a shell splits the arguments, and drains its output to the end
 * before collecting the exit status.
 */
#include "PDFCliRunner.h"

#include <sys/wait.h>

#include <cstdio>

namespace quillan::test {

TRun RunCli(const std::string& arguments)
{
    TRun run;
    std::string command = std::string("'") + QUILLAN_CLI_PATH + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.Output.append(buffer, read);
    const int status = pclose(pipe);
    // A tool ended by a signal has no exit code and gives -1.
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace quillan::test
