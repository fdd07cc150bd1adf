// quillan-cli: the engine without a window, for scripting, testing and measuring.

#include "pdf/base/PDFStructureCheck.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int ExitUsage = 1;
constexpr int ExitCannotOpen = 2;

const char* const Usage =
    "usage: quillan-cli check FILE     read every object and stream of FILE and report what was found\n";

const char* VersionText(quillan::TPDFVersion version)
{
    static const char* const Names[] = {"1.0", "1.1", "1.2", "1.3", "1.4", "1.5", "1.6", "1.7"};
    return Names[version];
}

bool ReadWholeFile(const std::string& path, std::string& data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int RunCheck(const std::string& path)
{
    std::string data;
    if (!ReadWholeFile(path, data)) {
        std::cerr << path << ": " << std::strerror(errno) << "\n";
        return ExitCannotOpen;
    }
    quillan::TPDFStructureReport report = quillan::PDFCheckStructure(std::move(data));
    std::cout << "Version: " << VersionText(report.Version) << "\n"
              << "Header: " << (report.HasHeader ? "yes" : "no") << "\n"
              << "Rebuilt: " << (report.Rebuilt ? "yes" : "no") << "\n"
              << "Trailer: " << (report.HasTrailer ? "yes" : "no") << "\n"
              << "Objects: " << report.Objects << "\n"
              << "Streams: " << report.Streams << "\n"
              << "Unreadable objects: " << report.FailedObjects << "\n"
              << "Decoded bytes: " << report.DecodedBytes << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "check")
        return RunCheck(args[1]);
    std::cerr << Usage;
    return ExitUsage;
}
