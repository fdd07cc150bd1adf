/*
 * Runs the command-line tool through the shell and collects its exit status and output, either
 * with both streams merged through one pipe or with standard error sent to a temporary file that
 * is read back and removed.
 */
#include "PDFCliRunner.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace quillan::test {

namespace {

// The shell's command line run with its standard output read; the exit status, or -1.
int RunCommand(const std::string& command, std::string& output)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    size_t read;
    // Appending by count keeps zero bytes in the output.
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, read);
    // pclose() waits for the command and returns a wait status, not the exit code: exit 2
    // typically arrives as 512.
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TRun RunCli(const std::string& arguments)
{
    TRun run;
    run.Status = RunCommand(std::string("'") + QUILLAN_CLI_PATH + "' " + arguments + " 2>&1", run.Output);
    return run;
}

TSeparateRun RunCliApart(const std::string& arguments)
{
    TSeparateRun run;
    char name[] = "/tmp/quillan-cli-errors-XXXXXX";
    const int descriptor = mkstemp(name);
    if (descriptor < 0)
        return run;
    // Only the name is needed, since the shell opens the file itself.
    close(descriptor);
    run.Status = RunCommand(std::string("'") + QUILLAN_CLI_PATH + "' " + arguments + " 2>'" + name + "'", run.Output);
    if (FILE* errors = std::fopen(name, "rb")) {
        char buffer[4096];
        size_t read;
        while ((read = fread(buffer, 1, sizeof buffer, errors)) > 0)
            run.Errors.append(buffer, read);
        std::fclose(errors);
    }
    std::remove(name);
    return run;
}

} // namespace quillan::test
