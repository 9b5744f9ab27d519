#include "readable_file.h"

#include "exceptions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zentriscal {

ReadableFile::ReadableFile(const std::string& fileName)
{
    // Non-blocking, so that a name of a pipe does not wait for a writer; the
    // flag means nothing for the regular file that is then required.
    fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0)
        throw FileOpenError("Cannot open file " + fileName);
    struct stat status;
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd_);
        throw FileOpenError("Cannot open file " + fileName);
    }
    size_ = std::uint64_t(status.st_size);
}

ReadableFile::~ReadableFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int ReadableFile::Release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

} // namespace zentriscal
