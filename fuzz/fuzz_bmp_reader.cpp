// Feeds arbitrary bytes to the BMP reader. A clean failure is one of the
// program's own exceptions; anything else (another exception, a crash, a
// sanitizer report, a hang, a huge allocation) is a finding.
//
// Every input is read twice: from memory, and from a file through the
// reader's buffered file path. Both must end the same way, with the same
// message or the same pixels.

#include "graphics/bmp_codec.h"
#include "read_both_ways.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zentriscal::fuzz::ReadBothWays(
        data, size, "fuzz_bmp_reader",
        [](const std::uint8_t* bytes, std::size_t count) {
            return zentriscal::DecodeBmp(bytes, count);
        },
        [](const std::string& fileName) { return zentriscal::ReadBmpFile(fileName); });
    return 0;
}
