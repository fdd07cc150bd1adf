/*
 * Turns a PPM picture into JPEG bytes by running cjpeg on files in a fresh temporary folder that
 * is removed afterwards. Each failure on the way, from a missing program to a bad exit status,
 * yields an empty string.
 */
#include "PDFCjpeg.h"

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

extern char** environ;

namespace quillan::test {

namespace {

namespace fs = std::filesystem;

const char* CjpegPath()
{
    for (const char* path : {"/usr/bin/cjpeg", "/usr/local/bin/cjpeg"})
        if (access(path, X_OK) == 0)
            return path;
    return nullptr;
}

} // namespace

bool HasCjpeg()
{
    return CjpegPath() != nullptr;
}

std::string RunCjpeg(const std::string& ppm, const std::vector<std::string>& options)
{
    const char* cjpeg = CjpegPath();
    if (!cjpeg)
        return {};
    std::string pattern = (fs::temp_directory_path() / "quillan-jpeg-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern itself then holds the folder's name.
    if (!mkdtemp(pattern.data()))
        return {};
    const fs::path folder = pattern;
    const fs::path input = folder / "in.ppm";
    const fs::path output = folder / "out.jpg";
    {
        // The inner block closes the stream, which flushes the picture to disk before cjpeg opens
        // it.
        std::ofstream file(input, std::ios::binary);
        file << ppm;
    }
    std::vector<std::string> arguments{cjpeg};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {"-outfile", output.string(), input.string()});
    std::vector<char*> argv;
    // argv points into the strings of arguments, so that vector must stay unchanged until the
    // spawn; posix_spawn needs the closing null pointer.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = -1;
    std::string result;
    if (posix_spawn(&pid, cjpeg, nullptr, nullptr, argv.data(), environ) == 0 && waitpid(pid, &status, 0) == pid &&
        WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        std::ifstream file(output, std::ios::binary);
        result.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return result;
}

} // namespace quillan::test
