// Feeds arbitrary bytes to the loader of picture files through Qt's image
// plug-ins (BMP content through the program's own codec), both ways the
// program reads them: from memory (a QBuffer, as zentriscal-render reads
// standard input) and from a file (a QFile over the open descriptor, as the
// Load command reads). A clean failure is one of the
// program's own exceptions; anything else (another exception, a crash, a
// sanitizer report, a hang, a huge allocation) is a finding. Both ways must
// end the same way, with the same message or the same pixels.
//
// Only the program's own code is instrumented; Qt and the format libraries
// are the system's, so their memory errors show only where they reach the
// sanitizer's interceptors (memcpy, malloc and the like).
//
// A picture of up to 2^28 pixels is allowed, and a decoder may take 2 GiB
// for one: run with room for that, over a copy of the seed files in
// fuzz/corpus/picture_reader/ (fuzz/CMakeLists.txt shows the commands).

#include "imageio/picture_io.h"
#include "read_both_ways.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zentriscal::fuzz::ReadBothWays(
        data, size, "fuzz_picture_reader",
        [](const std::uint8_t* bytes, std::size_t count) {
            return zentriscal::DecodePicture(bytes, count);
        },
        [](const std::string& fileName) { return zentriscal::ReadQtPictureFile(fileName); });
    return 0;
}
