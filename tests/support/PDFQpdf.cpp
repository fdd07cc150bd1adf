/*
 * Runs the external qpdf program on PDF data held in memory, passing it through files in one
 * scratch folder. Both public functions write the input under a fresh number, build the argument
 * list and leave the process work to Spawn. RunQpdf then reads back the file qpdf wrote, while
 * InspectWithQpdf reads back its captured messages.
 */
#include "PDFQpdf.h"

#include "PDFCorpus.h"
#include "PDFScratchFolder.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

// Handed to posix_spawn so that qpdf inherits the test's environment.
extern char** environ;

namespace quillan::test {

namespace fs = std::filesystem;

// Looks in two fixed places and not in PATH. Null means there is no executable there, which
// callers must check before Spawn.
const char* QpdfPath()
{
    for (const char* path : {"/usr/bin/qpdf", "/usr/local/bin/qpdf"})
        if (access(path, X_OK) == 0)
            return path;
    return nullptr;
}

namespace {

TScratchFolder& Scratch()
{
    // The files qpdf reads and writes, removed when the tests end.
    static TScratchFolder folder("quillan-qpdf");
    return folder;
}

// Runs qpdf with the arguments, its output into the file (or nowhere); the exit status, -1
// when it did not run to the end.
int Spawn(std::vector<std::string> arguments, const fs::path& outputFile)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    // The argument array has to end with a null pointer.
    argv.push_back(nullptr);
    const std::string output = outputFile.empty() ? std::string("/dev/null") : outputFile.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The order matters: standard output is opened on the file first, then standard error is made
    // a copy of it, so both end up in one file.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    int spawned = posix_spawn(&child, QpdfPath(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number directly, 0 meaning success.
    if (spawned != 0)
        return -1;
    int status = 0;
    // A child ended by a signal has no exit status and counts as not having run to the end.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

std::string RunQpdf(const std::string& input, const std::vector<std::string>& options)
{
    // Atomic, so that calls from several threads get different file names.
    static std::atomic<int> counter{0};
    if (Scratch().Path().empty() || !QpdfPath())
        return {};
    int run = counter++;
    fs::path inputPath = Scratch().Path() / ("input-" + std::to_string(run) + ".pdf");
    fs::path outputPath = Scratch().Path() / ("output-" + std::to_string(run) + ".pdf");
    // The temporary stream closes at the end of the statement, so the data is on disk before qpdf
    // starts.
    std::ofstream(inputPath, std::ios::binary) << input;

    std::vector<std::string> arguments = {"qpdf"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(inputPath.string());
    arguments.push_back(outputPath.string());
    // The empty path sends qpdf's messages to /dev/null; the result comes from the output file
    // alone.
    const int status = Spawn(arguments, {});
    // 3 means success with warnings.
    if (status != 0 && status != 3)
        return {};
    return ReadFile(outputPath);
}

TQpdfReport InspectWithQpdf(const std::string& input, const std::vector<std::string>& options)
{
    // Counts apart from RunQpdf; the different file name prefixes keep the two from colliding.
    static std::atomic<int> counter{0};
    if (Scratch().Path().empty() || !QpdfPath())
        return {};
    int run = counter++;
    fs::path inputPath = Scratch().Path() / ("inspect-" + std::to_string(run) + ".pdf");
    fs::path reportPath = Scratch().Path() / ("report-" + std::to_string(run) + ".txt");
    std::ofstream(inputPath, std::ios::binary) << input;
    std::vector<std::string> arguments = {"qpdf"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(inputPath.string());
    TQpdfReport report;
    report.Status = Spawn(arguments, reportPath);
    // Read whatever the status is, since the messages matter most when qpdf complains.
    report.Output = ReadFile(reportPath);
    return report;
}

} // namespace quillan::test
