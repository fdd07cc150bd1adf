/*
 * Passes PDF data through qpdf by way of numbered files in one scratch folder that lasts as long
 * as the process. RunQpdf writes the input, spawns the program with its output silenced, waits for
 * it and reads the result back; most failures come back as empty data.
 */
#include "PDFQpdf.h"

#include "PDFCorpus.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace quillan::test {

namespace fs = std::filesystem;

namespace {

// A private folder for the files qpdf reads and writes, removed when the tests end.
class TScratchFolder {
public:
    TScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "quillan-qpdf-XXXXXX").string();
        // If the folder cannot be made FPath stays empty, which RunQpdf takes as a reason to
        // return nothing and the destructor as nothing to remove.
        if (mkdtemp(pattern.data()))
            FPath = pattern;
    }
    ~TScratchFolder()
    {
        std::error_code ignored;
        if (!FPath.empty())
            fs::remove_all(FPath, ignored);
    }
    const fs::path& Path() const { return FPath; }

private:
    fs::path FPath;
};

} // namespace

const char* QpdfPath()
{
    for (const char* path : {"/usr/bin/qpdf", "/usr/local/bin/qpdf"})
        if (access(path, X_OK) == 0)
            return path;
    return nullptr;
}

std::string RunQpdf(const std::string& input, const std::vector<std::string>& options)
{
    static TScratchFolder folder;
    static std::atomic<int> counter{0};
    if (folder.Path().empty() || !QpdfPath())
        return {};
    // The atomic counter gives each call its own pair of names, so the first uses input-0.pdf and
    // output-0.pdf and concurrent calls do not collide.
    int run = counter++;
    fs::path inputPath = folder.Path() / ("input-" + std::to_string(run) + ".pdf");
    fs::path outputPath = folder.Path() / ("output-" + std::to_string(run) + ".pdf");
    // The temporary stream is destroyed at the end of this statement, so the input is closed
    // before qpdf starts.
    std::ofstream(inputPath, std::ios::binary) << input;

    // The first argument is only the name the program sees; the path that is run goes to
    // posix_spawn separately.
    std::vector<std::string> arguments = {"qpdf"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(inputPath.string());
    arguments.push_back(outputPath.string());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int spawned = posix_spawn(&child, QpdfPath(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return {};
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return {};
    // 3 means success with warnings.
    if (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3)
        return {};
    return ReadFile(outputPath);
}

} // namespace quillan::test
