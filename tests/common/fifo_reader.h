#pragma once

// A FIFO made by a test in its own folder, read to its end by a thread of
// its own: the target of a save that must write into it in place.

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zentriscal::test {

// Reads the descriptor to its end.
inline std::vector<std::uint8_t> Drain(int fd)
{
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0)
            bytes.insert(bytes.end(), buffer, buffer + got);
    return bytes;
}

// The FIFO is held open both ways meanwhile, so that no open of it waits
// and the reader sees its end once Finish() lets go, whatever the writer
// did (wrote into it, or never opened it at all).
class FifoReader
{
public:
    explicit FifoReader(const std::string& path)
    {
        if (::mkfifo(path.c_str(), 0600) != 0)
            return;
        held_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (held_ < 0)
            return;
        reader_ = std::thread([this, path] {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                received_ = Drain(fd);
                ::close(fd);
            }
        });
    }
    ~FifoReader() { Finish(); }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    bool Ready() const { return held_ >= 0; }

    // Everything written into the FIFO, once the writer has closed it.
    std::vector<std::uint8_t> Finish()
    {
        if (held_ >= 0) {
            ::close(held_);
            held_ = -1;
        }
        if (reader_.joinable())
            reader_.join();
        return received_;
    }

private:
    int held_ = -1;
    std::thread reader_;
    std::vector<std::uint8_t> received_;
};

} // namespace zentriscal::test
