#include "stream_file.h"

#include "exceptions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zentriscal::tools {

namespace {

// The file a name stands for: a symbolic link's final target, otherwise the
// name itself, so that a link stays a link.
std::string FollowLink(const std::string& name)
{
    struct stat link;
    if (::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* resolved = ::realpath(name.c_str(), nullptr)) {
            std::string target(resolved);
            std::free(resolved);
            return target;
        }
    }
    return name;
}

} // namespace

StreamFile::StreamFile(const std::string& shownName)
    : name_(shownName == "-" ? shownName : FollowLink(shownName))
{
    if (name_ == "-") {
        fd_ = STDOUT_FILENO;
        return;
    }
    const std::string& name = name_;
    struct stat existing;
    const bool exists = ::stat(name.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        throw EFCreateError("Cannot create file " + shownName);
    if (exists && !S_ISREG(existing.st_mode)) {
        fd_ = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
    } else {
        const auto slash = name.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
        temporary_ = folder + "." + name.substr(folder.size()).substr(0, 200) + ".XXXXXX";
        fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
        if (fd_ >= 0) {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd_, exists ? existing.st_mode & 07777 : 0666 & ~mask);
        }
    }
    if (fd_ < 0) {
        temporary_.clear();
        throw EFCreateError("Cannot create file " + shownName);
    }
    ownsDescriptor_ = true;
}

StreamFile::~StreamFile()
{
    if (ownsDescriptor_ && fd_ >= 0)
        ::close(fd_);
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
}

void StreamFile::Write(const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw EWriteError("Stream write error");
        }
        data += written;
        size -= std::size_t(written);
    }
}

void StreamFile::Finish()
{
    if (temporary_.empty())
        return;
    const int fd = fd_;
    fd_ = -1;
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed || ::rename(temporary_.c_str(), name_.c_str()) != 0)
        throw EWriteError("Stream write error");
    temporary_.clear();
}

} // namespace zentriscal::tools
