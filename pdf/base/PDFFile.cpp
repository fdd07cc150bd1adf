#include "PDFFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

namespace quillan {

std::string PDFReadWholeFile(const std::string& fileName)
{
    std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(fileName.c_str(), "rb"), std::fclose);
    if (!file)
        throw std::system_error(errno, std::generic_category(), fileName);
    std::string data;
    // One allocation of the file's size and one read into it; the loop below only matters
    // for files that are not regular (pipes) or that grow while being read.
    struct stat status {};
    if (fstat(fileno(file.get()), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        data.resize(static_cast<size_t>(status.st_size));
        data.resize(std::fread(data.data(), 1, data.size(), file.get()));
    }
    char buffer[1 << 16];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        data.append(buffer, read);
    // Reading a folder opens fine and fails here.
    if (std::ferror(file.get()))
        throw std::system_error(errno ? errno : EIO, std::generic_category(), fileName);
    return data;
}

} // namespace quillan
