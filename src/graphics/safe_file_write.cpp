#include "safe_file_write.h"

#include "durable_behind.h"
#include "exceptions.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <system_error>
#include <unistd.h>

namespace zentriscal {

namespace {

[[noreturn]] void WriteFailed()
{
    throw FileWriteError("Stream write error");
}

// The file the name stands for: a symbolic link's final target, otherwise
// the name itself.
std::string ResolveTarget(const std::string& fileName)
{
    struct stat linkStatus;
    if (::lstat(fileName.c_str(), &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode)) {
        if (char* resolved = ::realpath(fileName.c_str(), nullptr)) {
            std::string target(resolved);
            std::free(resolved);
            return target;
        }
    }
    return fileName;
}

mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string FolderOf(const std::string& target)
{
    const auto slash = target.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
}

// A connection to the listening socket at path, or -1.
int ConnectToSocket(const std::string& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// While it lives, a write to a pipe or socket whose reader went away fails
// with EPIPE instead of ending the process with SIGPIPE; a SIGPIPE raised
// meanwhile is taken back before the thread's signal mask is restored.
class PipeSignalHeld
{
public:
    PipeSignalHeld()
    {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~PipeSignalHeld()
    {
        if (!alreadyPending_) {
            const timespec noWait {};
            while (sigtimedwait(&pipe_, nullptr, &noWait) == SIGPIPE) { }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

private:
    sigset_t pipe_;
    sigset_t previous_;
    bool alreadyPending_ = false;
};

} // namespace

bool WriteAllBytes(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

SafeFileWrite::SafeFileWrite(const std::string& fileName)
{
    const auto cannotCreate = [&] { return FileCreateError("Cannot create file " + fileName); };
    if (fileName.empty())
        throw cannotCreate();
    target_ = ResolveTarget(fileName);
    struct stat existing;
    const bool exists = ::stat(target_.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        throw cannotCreate();

    if (exists && !S_ISREG(existing.st_mode)) {
        // A device, FIFO or socket stays what it is: it receives the bytes.
        inPlace_ = true;
        fd_ = S_ISSOCK(existing.st_mode) ? ConnectToSocket(target_)
                                         : ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0)
            throw cannotCreate();
        return;
    }

    const auto slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    const std::string base = target_.substr(folder.size());
    if (base.empty())
        throw cannotCreate();
    // Short enough for the folder's name limit, unique by mkostemp.
    temporary_ = folder + "." + base.substr(0, 200) + ".XXXXXX";
    fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        temporary_.clear();
        throw cannotCreate();
    }
    if (exists) {
        // Keep the replaced file's permission bits, and its owner where that
        // is allowed.
        if (::fchmod(fd_, existing.st_mode & 07777) != 0)
            WriteFailed();
        [[maybe_unused]] const int ignored = ::fchown(fd_, existing.st_uid, existing.st_gid);
    } else if (::fchmod(fd_, NewFileMode()) != 0) {
        WriteFailed();
    }
}

SafeFileWrite::~SafeFileWrite()
{
    durable_.reset(); // before the descriptor it flushes is closed
    if (fd_ >= 0)
        ::close(fd_);
    if (!temporary_.empty() && !committed_)
        ::unlink(temporary_.c_str());
}

void SafeFileWrite::Write(const std::uint8_t* data, std::size_t size)
{
    if (inPlace_) {
        PipeSignalHeld held;
        if (!WriteAllBytes(fd_, data, size))
            WriteFailed();
    } else if (!WriteAllBytes(fd_, data, size)) {
        WriteFailed();
    } else {
        StartWriteBack(size);
    }
}

void SafeFileWrite::StartWriteBack(std::size_t size)
{
    // The disk starts on what is written while the rest is made, so that
    // Commit's fsync waits only for the last part (a hint: where the system
    // refuses it, fsync writes everything).
    written_ += size;
    if (written_ - writeBackFrom_ < kWriteBackStep)
        return;
    ::sync_file_range(
        fd_, off_t(writeBackFrom_), off_t(written_ - writeBackFrom_), SYNC_FILE_RANGE_WRITE);
    writeBackFrom_ = written_;
    if (written_ - durableAskedAt_ < kDurableStep)
        return;
    durableAskedAt_ = written_;
    try {
        if (!durable_)
            durable_ = std::make_unique<DurableBehind>(fd_);
    } catch (const std::system_error&) {
        return; // no thread to spare: Commit's fsync does it all
    }
    durable_->Ask();
}

void SafeFileWrite::Commit()
{
    // A flush behind the writing that failed is not reported again to the
    // fsync below: it fails the file here.
    if (durable_ && !durable_->Finish())
        WriteFailed();
    durable_.reset();
    const int fd = fd_;
    fd_ = -1;
    if (inPlace_) {
        committed_ = true;
        if (::close(fd) != 0)
            WriteFailed();
        return;
    }
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed || ::rename(temporary_.c_str(), target_.c_str()) != 0)
        WriteFailed();
    committed_ = true;
    // Make the new name itself durable; a folder that cannot be synced still
    // holds the complete file.
    const int folderFd = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

void WriteFileSafely(
    const std::string& fileName, const std::function<void(const ByteSink&)>& encode)
{
    SafeFileWrite file(fileName);
    encode([&file](const std::uint8_t* data, std::size_t size) { file.Write(data, size); });
    file.Commit();
}

} // namespace zentriscal
