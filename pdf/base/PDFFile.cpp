#include "PDFFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace quillan {

namespace {

[[noreturn]] void RaiseFileError(int error, const std::string& fileName)
{
    throw std::system_error(error ? error : EIO, std::generic_category(), fileName);
}

} // namespace

std::string PDFReadWholeFile(const std::string& fileName)
{
    int descriptor = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        RaiseFileError(errno, fileName);
    try {
        std::string data = PDFReadWholeFile(descriptor, fileName);
        ::close(descriptor);
        return data;
    } catch (...) {
        ::close(descriptor);
        throw;
    }
}

std::string PDFReadWholeFile(int descriptor, const std::string& fileName)
{
    struct stat status {};
    if (fstat(descriptor, &status) != 0)
        RaiseFileError(errno, fileName);
    bool regular = S_ISREG(status.st_mode);
    // A regular file is read into one allocation of its size; more is asked for only from
    // sources that are not regular files (pipes, devices) or files that grow while read.
    size_t limit = regular ? std::string().max_size() : PDFMaxUnmappedFileSize;
    std::string data(regular && status.st_size > 0 ? static_cast<size_t>(status.st_size) : size_t{1} << 16, '\0');
    size_t used = 0;
    char probe[4096];
    for (;;) {
        // At the end of a regular file's expected size a small read tells whether it grew,
        // without doubling the buffer for nothing.
        bool probing = regular && used == data.size();
        if (used == data.size() && !probing) {
            if (used > limit)
                RaiseFileError(EFBIG, fileName);
            data.resize(std::min(std::max(used * 2, size_t{1} << 16), limit + 1));
        }
        ssize_t got = probing ? ::read(descriptor, probe, sizeof probe)
                              : ::read(descriptor, data.data() + used, data.size() - used);
        if (got < 0 && errno == EINTR)
            continue;
        // Reading a folder opens fine and fails here.
        if (got < 0)
            RaiseFileError(errno, fileName);
        if (got == 0)
            break;
        if (probing)
            data.append(probe, static_cast<size_t>(got));
        used += static_cast<size_t>(got);
    }
    if (used > limit)
        RaiseFileError(EFBIG, fileName);
    data.resize(used);
    return data;
}

} // namespace quillan
