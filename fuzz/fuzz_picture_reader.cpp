// Feeds arbitrary bytes to the loader of picture files through Qt's image
// plug-ins, both ways the program reads them: from memory (a QBuffer, as
// zentriscal-render reads standard input) and from a file (a QFile over the
// open descriptor, as the Load command reads). A clean failure is one of the
// program's own exceptions; anything else (another exception, a crash, a
// sanitizer report, a hang, a huge allocation) is a finding. Both ways must
// end the same way, with the same message or the same pixels.
//
// Only the program's own code is instrumented; Qt and the format libraries
// are the system's, so their memory errors show only where they reach the
// sanitizer's interceptors (memcpy, malloc and the like).
//
// A picture of up to 2^28 pixels is allowed, and a decoder may take 2 GiB
// for one: run with room for that, and a seed corpus of small files of each
// format (convert makes them):
//   QT_LOGGING_RULES='*.warning=false' build/fuzz/fuzz/fuzz_picture_reader \
//       -rss_limit_mb=4096 -malloc_limit_mb=2600 -timeout=60 corpus/

#include "exceptions.h"
#include "picture_io.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

struct Outcome
{
    std::unique_ptr<zentriscal::TBitmap> bitmap;
    std::string message;
};

template <typename Read> Outcome Run(Read read)
{
    Outcome outcome;
    try {
        outcome.bitmap = read();
    } catch (const zentriscal::Exception& failure) {
        outcome.message = failure.Message;
    }
    return outcome;
}

bool Same(const Outcome& a, const Outcome& b)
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

int MemoryFile()
{
    static const int fd = memfd_create("fuzz_picture_reader", MFD_CLOEXEC);
    if (fd < 0) {
        std::perror("memfd_create");
        std::abort();
    }
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Outcome fromMemory = Run([&] { return zentriscal::DecodeQtPicture(data, size); });

    const int fd = MemoryFile();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size))
        std::abort();
    const std::string name = "/proc/self/fd/" + std::to_string(fd);
    const Outcome fromFile = Run([&] { return zentriscal::ReadQtPictureFile(name); });

    if (!Same(fromMemory, fromFile)) {
        std::fprintf(stderr, "memory and file reads differ: \"%s\" / \"%s\"\n",
            fromMemory.message.c_str(), fromFile.message.c_str());
        std::abort();
    }
    return 0;
}
