// Saving onto targets that are no regular files: a device node, a FIFO and a
// socket that the test makes itself in its own folder receive the picture in
// place and stay what they were; a reader that goes away is a write error,
// not the end of the process. The system's own devices are never written.
// A large regular file, made durable behind its writing, still replaces the
// old one only when it is whole.

#include "common/failure_message.h"
#include "common/fifo_reader.h"
#include "graphics/bmp_codec.h"
#include "graphics/bmp_test_files.h"
#include "graphics/exceptions.h"
#include "graphics/safe_file_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zentriscal {
namespace {

using test::Bytes;
using test::ScratchFolder;

// A picture larger than a pipe's buffer, so that writing it takes several
// writes and a reader that goes away is noticed.
Image LargePicture()
{
    Image bitmap(300, 200);
    test::FillPattern(bitmap);
    return bitmap;
}

Bytes BmpBytes(const Image& bitmap)
{
    Bytes bytes;
    WriteBmp(bitmap, [&](const std::uint8_t* data, std::size_t size) {
        bytes.insert(bytes.end(), data, data + size);
    });
    return bytes;
}

std::string SaveFailure(const Image& bitmap, const std::string& name)
{
    return test::FailureOf([&] { WriteBmpFile(bitmap, name); });
}

struct DeviceCase
{
    const char* name;
    unsigned major;
    unsigned minor;
    const char* message;
};

void PrintTo(const DeviceCase& c, std::ostream* out)
{
    *out << c.name;
}

// Character devices with the numbers of the null device (takes everything)
// and the full device (refuses every write), made in the test's own folder.
class DeviceTarget : public ::testing::TestWithParam<DeviceCase>
{
};

TEST_P(DeviceTarget, IsWrittenInPlaceAndStaysADevice)
{
    const DeviceCase& c = GetParam();
    ScratchFolder folder;
    const std::string node = folder / c.name;
    if (::mknod(node.c_str(), S_IFCHR | 0600, makedev(c.major, c.minor)) != 0)
        GTEST_SKIP() << "Cannot make a device node here: " << std::strerror(errno);
    const int probe = ::open(node.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe < 0)
        GTEST_SKIP() << "Cannot open a device node made here: " << std::strerror(errno);
    ::close(probe);

    EXPECT_EQ(SaveFailure(LargePicture(), node), c.message);
    struct stat status;
    ASSERT_EQ(::lstat(node.c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    EXPECT_EQ(status.st_rdev, makedev(c.major, c.minor));
    EXPECT_EQ(folder.Names(), std::vector<std::string> { c.name }) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(NullAndFull, DeviceTarget,
    ::testing::Values(DeviceCase { "takes-all", 1, 3, "" },
        DeviceCase { "always-full", 1, 7, "Stream write error" }),
    [](const auto& instance) { return std::string(instance.param.minor == 3 ? "Null" : "Full"); });

TEST(SpecialTargets, AFifoReceivesThePictureAndStaysAFifo)
{
    ScratchFolder folder;
    const std::string fifo = folder / "pipe";
    test::FifoReader reader(fifo);
    ASSERT_TRUE(reader.Ready());
    const Image picture = LargePicture();
    EXPECT_EQ(SaveFailure(picture, fifo), "");
    EXPECT_EQ(reader.Finish(), BmpBytes(picture));
    struct stat status;
    ASSERT_EQ(::lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_EQ(folder.Names(), std::vector<std::string> { "pipe" });
}

TEST(SpecialTargets, AFifoWhoseReaderGoesAwayIsAWriteError)
{
    ScratchFolder folder;
    const std::string fifo = folder / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    int stop[2];
    ASSERT_EQ(::pipe2(stop, O_CLOEXEC), 0);
    // The reader leaves as soon as the first bytes arrive, unread.
    std::thread leaving([&] {
        pollfd waits[] = { { reader, POLLIN, 0 }, { stop[0], POLLIN, 0 } };
        while (::poll(waits, 2, -1) < 0 && errno == EINTR) { }
        ::close(reader);
    });
    // Without care a write to a pipe nobody reads ends the process with
    // SIGPIPE; the save must fail with a message instead.
    EXPECT_EQ(SaveFailure(LargePicture(), fifo), "Stream write error");
    ASSERT_EQ(::write(stop[1], "x", 1), 1);
    leaving.join();
    ::close(stop[0]);
    ::close(stop[1]);
    struct stat status;
    ASSERT_EQ(::lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST(SpecialTargets, ASocketReceivesThePictureAndStaysASocket)
{
    ScratchFolder folder;
    const std::string path = folder / "socket";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 2), 0);
    Bytes received;
    std::thread server([&] {
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            received = test::Drain(connection);
            ::close(connection);
        }
    });
    const Image picture = LargePicture();
    EXPECT_EQ(SaveFailure(picture, path), "");
    // Should the save not have connected, this connection ends the wait.
    const int nudge = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::connect(nudge, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::close(nudge);
    server.join();
    ::close(listener);

    EXPECT_EQ(received, BmpBytes(picture));
    struct stat status;
    ASSERT_EQ(::lstat(path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(folder.Names(), std::vector<std::string> { "socket" });
}

TEST(SpecialTargets, ALinkToAFifoIsFollowed)
{
    ScratchFolder folder;
    test::FifoReader reader(folder / "pipe");
    ASSERT_TRUE(reader.Ready());
    ASSERT_EQ(::symlink("pipe", (folder / "link").c_str()), 0);
    const Image picture = LargePicture();
    EXPECT_EQ(SaveFailure(picture, folder / "link"), "");
    EXPECT_EQ(reader.Finish(), BmpBytes(picture));
    struct stat status;
    ASSERT_EQ(::lstat((folder / "link").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
}

// The byte at offset k of a large file written in the tests below.
std::uint8_t PatternByte(std::size_t k)
{
    return std::uint8_t((k * 131) ^ (k >> 13));
}

// Writes `bytes` bytes of the pattern in pieces of uneven sizes.
void WritePattern(SafeFileWrite& file, std::size_t bytes)
{
    std::vector<std::uint8_t> piece;
    for (std::size_t at = 0, size = 1; at < bytes; at += size, size = size * 3 + 7) {
        size = std::min({ size, std::size_t(3) << 20, bytes - at });
        piece.resize(size);
        for (std::size_t i = 0; i < size; ++i)
            piece[i] = PatternByte(at + i);
        file.Write(piece.data(), size);
    }
}

// A file of many megabytes is made durable behind its writing, on a thread
// of its own: it still replaces the old file only when committed, whole,
// and one given up on the way leaves the old file and nothing beside it.
TEST(LargeFiles, ReplaceTheOldFileWholeOnlyWhenCommitted)
{
    ScratchFolder folder;
    const std::string path = folder / "large.bin";
    {
        SafeFileWrite old(path);
        old.Write(reinterpret_cast<const std::uint8_t*>("old"), 3);
        old.Commit();
    }
    const std::size_t bytes = (std::size_t(100) << 20) + 12345; // several steps of flushing
    {
        SafeFileWrite givenUp(path);
        WritePattern(givenUp, bytes);
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string> { "large.bin" });
    EXPECT_EQ(std::filesystem::file_size(path), 3u);

    SafeFileWrite file(path);
    WritePattern(file, bytes);
    EXPECT_EQ(std::filesystem::file_size(path), 3u);
    file.Commit();
    EXPECT_EQ(folder.Names(), std::vector<std::string> { "large.bin" });
    ASSERT_EQ(std::filesystem::file_size(path), bytes);
    std::ifstream written(path, std::ios::binary);
    std::vector<char> chunk(std::size_t(1) << 20);
    std::size_t at = 0;
    std::size_t wrong = 0;
    while (written.read(chunk.data(), std::streamsize(chunk.size())) || written.gcount() > 0) {
        for (std::streamsize i = 0; i < written.gcount(); ++i, ++at)
            wrong += std::uint8_t(chunk[std::size_t(i)]) != PatternByte(at) ? 1 : 0;
    }
    EXPECT_EQ(at, bytes);
    EXPECT_EQ(wrong, 0u);
}

} // namespace
} // namespace zentriscal
