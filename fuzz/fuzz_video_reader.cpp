// Feeds arbitrary bytes to the video reader, from memory (a custom
// AVIOContext over them) and from a file (through /proc/self/fd of a
// memory file), reading every frame: a clean failure is one of the
// program's own exceptions; anything else (another exception, a crash, a
// sanitizer report, a hang, a huge allocation) is a finding. Both ways must
// end the same way, with the same message or the same last frame.
//
// Only the program's own code is instrumented; FFmpeg's libraries are the
// system's. Frames of up to 2^28 pixels are allowed, so give it room, and a
// seed corpus of small videos of several formats (the ffmpeg command makes
// them):
//   build/fuzz/fuzz/fuzz_video_reader -rss_limit_mb=4096 -malloc_limit_mb=2600 \
//       -timeout=60 corpus/

#include "graphics/exceptions.h"
#include "media/video_reader.h"
#include "read_both_ways.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// Every frame of the reader; the last one stands for them all.
std::unique_ptr<zentriscal::Image> ReadAll(zentriscal::VideoReader& reader)
{
    auto frame = std::make_unique<zentriscal::Image>();
    std::int64_t frames = 0;
    while (reader.Next(*frame))
        ++frames;
    if (frames < 1 || frame->Width() != reader.Width() || frame->Height() != reader.Height())
        __builtin_trap();
    return frame;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zentriscal::fuzz::ReadBothWays(
        data, size, "fuzz_video_reader",
        [](const std::uint8_t* bytes, std::size_t count) {
            zentriscal::VideoReader reader(bytes, count, "input");
            return ReadAll(reader);
        },
        [](const std::string& fileName) {
            try {
                zentriscal::VideoReader reader(fileName);
                return ReadAll(reader);
            } catch (zentriscal::Exception& failure) {
                // The memory read's messages name "input".
                for (auto at = failure.Message.find(fileName); at != std::string::npos;
                     at = failure.Message.find(fileName))
                    failure.Message.replace(at, fileName.size(), "input");
                throw;
            }
        });
    return 0;
}
