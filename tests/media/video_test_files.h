#pragma once

// Helpers of the video file tests: videos made by the ffmpeg command from
// its test sources, frame counts and streams as ffprobe (or webpmux, for
// animated WebP, which this FFmpeg does not decode) sees them, frames of a
// moving test pattern, and how close two frames are.

#include "common/failure_message.h"
#include "common/tool_run.h"
#include "graphics/bmp_test_files.h"
#include "graphics/image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace zentriscal::test {

// Runs the ffmpeg command quietly with these arguments, writing into folder;
// fails the test when it fails.
inline void Ffmpeg(const ScratchFolder& folder, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), { "-hide_banner", "-loglevel", "error", "-y" });
    const ToolRun run = RunTool(ZENTRISCAL_FFMPEG, arguments, folder.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
}

// What ffprobe says of a file's streams: "entry=value" lines.
inline std::string Probe(const ScratchFolder& folder, const std::string& file,
    const std::string& streams, const std::string& entries)
{
    const ToolRun run = RunTool(ZENTRISCAL_FFPROBE,
        { "-v", "error", "-select_streams", streams, "-count_frames", "-show_entries",
            "stream=" + entries, "-of", "default=noprint_wrappers=1", file },
        folder.Path());
    return run.out;
}

// The frames of a file's video stream, counted by decoding them all.
inline int ProbedFrames(const ScratchFolder& folder, const std::string& file)
{
    const std::string out = Probe(folder, file, "v:0", "nb_read_frames");
    const auto at = out.find("nb_read_frames=");
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 15);
}

// The frames of an animated WebP, as libwebp's webpmux counts them.
inline int WebpFrames(const ScratchFolder& folder, const std::string& file)
{
    const ToolRun run = RunTool(ZENTRISCAL_WEBPMUX, { "-info", file }, folder.Path());
    const auto at = run.out.find("Number of frames: ");
    return at == std::string::npos ? -1 : std::atoi(run.out.c_str() + at + 18);
}

// Frame k of a moving test pattern: smooth ramps that move with k, and a
// square that moves across them.
inline Image PatternFrame(int width, int height, int k)
{
    Image frame(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = frame.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const bool square = std::abs(x - (k * 3) % width) < 8 && std::abs(y - height / 2) < 8;
            const std::uint32_t red = square ? 250 : std::uint32_t(x * 255 / width + k) & 0xFF;
            const std::uint32_t green = square ? 30 : std::uint32_t(y * 255 / height);
            const std::uint32_t blue
                = square ? 40 : std::uint32_t(128 + 60 * std::sin((x + y) / 9.0));
            row[x] = 0xFF000000u | (red << 16) | (green << 8) | blue;
        }
    }
    return frame;
}

// Peak signal-to-noise ratio of b against a over all three channels, in dB;
// 99 for equal pictures. Both of a's size.
inline double Psnr(const Image& a, const Image& b)
{
    double squares = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = int((a.ScanLine(y)[x] >> shift) & 0xFF)
                    - int((b.ScanLine(y)[x] >> shift) & 0xFF);
                squares += double(d * d);
            }
        }
    }
    const double mean = squares / (3.0 * a.Width() * a.Height());
    return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

} // namespace zentriscal::test
