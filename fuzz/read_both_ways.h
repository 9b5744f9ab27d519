#pragma once

// What both fuzz targets do with their input: read it from memory and from a
// file (through /proc/self/fd of a memory file, so that the reader's file
// path runs), and abort unless both reads end the same way, with the same
// message or the same pixels. A clean failure is one of the program's own
// exceptions; any other exception escapes to libFuzzer as a finding.

#include "graphics/exceptions.h"
#include "graphics/image.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace zentriscal::fuzz {

struct Outcome
{
    std::unique_ptr<Image> bitmap;
    std::string message;
};

template <typename Read> Outcome Run(Read read)
{
    Outcome outcome;
    try {
        outcome.bitmap = read();
    } catch (const Exception& failure) {
        outcome.message = failure.Message;
    }
    return outcome;
}

inline bool Same(const Outcome& a, const Outcome& b)
{
    if (a.message != b.message || bool(a.bitmap) != bool(b.bitmap))
        return false;
    if (!a.bitmap)
        return true;
    const auto& x = *a.bitmap;
    const auto& y = *b.bitmap;
    if (x.Width() != y.Width() || x.Height() != y.Height())
        return false;
    const std::size_t count = std::size_t(x.Width()) * std::size_t(x.Height());
    return count == 0 || std::memcmp(x.Bits(), y.Bits(), count * sizeof(std::uint32_t)) == 0;
}

// One memory file per process, refilled for every input.
inline int MemoryFile(const char* name)
{
    static const int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) {
        std::perror("memfd_create");
        std::abort();
    }
    return fd;
}

// decode(data, size) reads from memory, readFile(name) from the named file.
template <typename Decode, typename ReadFile>
void ReadBothWays(const std::uint8_t* data, std::size_t size, const char* targetName, Decode decode,
    ReadFile readFile)
{
    const Outcome fromMemory = Run([&] { return decode(data, size); });

    const int fd = MemoryFile(targetName);
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size))
        std::abort();
    const std::string name = "/proc/self/fd/" + std::to_string(fd);
    const Outcome fromFile = Run([&] { return readFile(name); });

    if (!Same(fromMemory, fromFile)) {
        std::fprintf(stderr, "memory and file reads differ: \"%s\" / \"%s\"\n",
            fromMemory.message.c_str(), fromFile.message.c_str());
        std::abort();
    }
}

} // namespace zentriscal::fuzz
