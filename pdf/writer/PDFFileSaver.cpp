/*
 * Replaces a file's contents in one step by writing a temporary file beside it and renaming that
 * over the target. The order is what protects the old contents: mode, data, fsync and close must
 * all succeed before the rename. A failure in any of these steps removes the temporary file and
 * throws through Fail.
 */
#include "PDFFileSaver.h"

#include "pdf/common/PDFExceptions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace quillan {

namespace {

[[noreturn]] void Fail(const std::string& fileName, int error)
{
    throw EPDFException("The file " + fileName + " could not be saved: " + std::strerror(error) + ".");
}

} // namespace

void PDFSaveFileSafely(const std::string& fileName, std::string_view bytes)
{
    namespace fs = std::filesystem;
    if (fileName.empty())
        throw EPDFException("No file name was given to save to.");
    std::error_code ec;
    fs::path target = fileName;
    if (fs::is_symlink(target, ec)) {
        fs::path resolved = fs::canonical(target, ec);
        if (!ec)
            target = resolved;
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // The file must be in the target's own folder, since rename cannot cross file systems.
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        Fail(fileName, errno);
    const std::string temporary = name.data();
    auto failAndRemove = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        Fail(fileName, error);
    };

    struct stat existing {};
    // mkstemp gives the file mode 0600, so the mode is set by hand: the target's own, or 0644 for
    // a new file.
    mode_t mode = 0644;
    if (::stat(target.c_str(), &existing) == 0)
        mode = existing.st_mode & 07777;
    if (::fchmod(fd, mode) != 0)
        failAndRemove(errno);

    size_t written = 0;
    // write may take fewer bytes than asked, so the loop goes on from written; an interrupting
    // signal only means another try.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failAndRemove(errno);
        }
        written += size_t(n);
    }
    if (::fsync(fd) != 0)
        failAndRemove(errno);
    if (::close(fd) != 0) {
        // Kept before unlink, which may change errno.
        const int error = errno;
        ::unlink(temporary.c_str());
        Fail(fileName, error);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        Fail(fileName, error);
    }
    // The rename itself reaches the disk with the folder.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    // A folder that cannot be opened is no error, as the file is already in place.
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

} // namespace quillan
