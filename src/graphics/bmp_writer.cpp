// Writing BMP files: 24 bits per pixel, uncompressed, bottom-up, with the
// 40-byte info header and rows padded to four bytes.
//
// The picture goes first into a new file beside the target (".<name>.XXXXXX"
// in the target's folder), which is written to its end, flushed to the disk
// and given the target's permission bits (0666 less the umask for a new
// file) before it is renamed over the target. A failure at any step removes
// that file and leaves an existing target as it was:
// - the temporary file cannot be created (no such folder, no access, an
//   empty name, a name of a folder): EFCreateError "Cannot create file <name>";
// - it cannot be written, flushed, closed or renamed (a full disk):
//   EWriteError "Stream write error".
// A picture without pixels (a width or height of 0) is written as a valid
// bitmap of that size with no pixel data; the reader reads it back as such.
// A target that is a symbolic link is written through the link: the file it
// names is replaced and the link stays.

#include "bmp_codec.h"

#include "exceptions.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zentriscal {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::int32_t kPixelsPerMetre = 2835; // 72 pixels per inch
// Rows are gathered into a buffer of about this size before each write.
constexpr std::size_t kWriteChunk = 64 * 1024;

void Put16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v)
{
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

// The temporary file while it is being written: closed and removed on
// destruction unless it has been renamed over the target.
class TemporaryFile
{
public:
    TemporaryFile(const std::string& target, const std::string& name)
    {
        const auto slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
        const std::string base = target.substr(folder.size());
        if (base.empty())
            throw EFCreateError("Cannot create file " + name);
        // Short enough for the folder's name limit, unique by mkostemp.
        path_ = folder + "." + base.substr(0, 200) + ".XXXXXX";
        fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
        if (fd_ < 0)
            throw EFCreateError("Cannot create file " + name);
    }

    ~TemporaryFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!renamed_)
            ::unlink(path_.c_str());
    }

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Descriptor() const { return fd_; }

    bool Write(const std::uint8_t* data, std::size_t size)
    {
        while (size > 0) {
            const ssize_t written = ::write(fd_, data, size);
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

    // Flushes and closes the file, then renames it over the target.
    bool Commit(const std::string& target)
    {
        const int fd = fd_;
        fd_ = -1;
        const bool synced = ::fsync(fd) == 0;
        const bool closed = ::close(fd) == 0;
        if (!synced || !closed || ::rename(path_.c_str(), target.c_str()) != 0)
            return false;
        renamed_ = true;
        // Make the new name itself durable; a folder that cannot be synced
        // still holds the complete file.
        const auto slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? "."
            : slash == 0                                      ? "/"
                                                              : target.substr(0, slash);
        const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderFd >= 0) {
            ::fsync(folderFd);
            ::close(folderFd);
        }
        return true;
    }

private:
    std::string path_;
    int fd_ = -1;
    bool renamed_ = false;
};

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

[[noreturn]] void WriteFailed()
{
    throw EWriteError("Stream write error");
}

mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

void WriteBmpFile(const TBitmap& bitmap, const std::string& fileName)
{
    if (fileName.empty())
        throw EFCreateError("Cannot create file ");
    const std::string target = ResolveTarget(fileName);
    struct stat existing;
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        throw EFCreateError("Cannot create file " + fileName);

    TemporaryFile file(target, fileName);
    if (exists) {
        // Keep the replaced file's permission bits, and its owner where that
        // is allowed.
        if (::fchmod(file.Descriptor(), existing.st_mode & 07777) != 0)
            WriteFailed();
        [[maybe_unused]] const int ignored
            = ::fchown(file.Descriptor(), existing.st_uid, existing.st_gid);
    } else if (::fchmod(file.Descriptor(), NewFileMode()) != 0) {
        WriteFailed();
    }

    const int width = bitmap.Width();
    const int height = bitmap.Height();
    // TBitmap holds at most 2^28 pixels, so the sizes fit in 32 bits.
    const std::size_t rowBytes = std::size_t(width) * 3;
    const std::size_t stride = (rowBytes + 3) & ~std::size_t(3);
    const std::size_t imageSize = width > 0 ? stride * std::size_t(height) : 0;
    const std::size_t offset = kFileHeaderSize + kInfoHeaderSize;

    // A buffer of whole rows (at least one), reused for every write.
    const std::size_t rowsPerChunk
        = std::max<std::size_t>(1, kWriteChunk / std::max<std::size_t>(stride, 1));
    std::vector<std::uint8_t> buffer(
        std::max(offset, stride * std::min<std::size_t>(rowsPerChunk, std::size_t(height))));

    std::uint8_t* h = buffer.data();
    h[0] = 'B';
    h[1] = 'M';
    Put32(h + 2, std::uint32_t(offset + imageSize));
    Put32(h + 6, 0);
    Put32(h + 10, std::uint32_t(offset));
    Put32(h + 14, kInfoHeaderSize);
    Put32(h + 18, std::uint32_t(width));
    Put32(h + 22, std::uint32_t(height));
    Put16(h + 26, 1); // planes
    Put16(h + 28, 24); // bits per pixel
    Put32(h + 30, 0); // BI_RGB
    Put32(h + 34, std::uint32_t(imageSize));
    Put32(h + 38, kPixelsPerMetre);
    Put32(h + 42, kPixelsPerMetre);
    Put32(h + 46, 0); // colours used
    Put32(h + 50, 0); // important colours
    if (!file.Write(h, offset))
        WriteFailed();

    if (width > 0 && height > 0) {
        std::fill(buffer.begin(), buffer.end(), 0); // row padding stays zero
        std::size_t filled = 0;
        for (int y = height - 1; y >= 0; --y) {
            const std::uint32_t* src = bitmap.ScanLine(y);
            std::uint8_t* dst = buffer.data() + filled;
            for (int x = 0; x < width; ++x, dst += 3) {
                const std::uint32_t pixel = src[x];
                dst[0] = std::uint8_t(pixel);
                dst[1] = std::uint8_t(pixel >> 8);
                dst[2] = std::uint8_t(pixel >> 16);
            }
            filled += stride;
            if (filled + stride > buffer.size() || y == 0) {
                if (!file.Write(buffer.data(), filled))
                    WriteFailed();
                filled = 0;
            }
        }
    }

    if (!file.Commit(target))
        WriteFailed();
}

} // namespace zentriscal
