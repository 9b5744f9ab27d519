#pragma once

// The video files Zentriscal writes and the ones it reads, declared once:
// the writer, the batch tool's --help and messages, and the window's export
// dialog all take their lists from here. No FFmpeg here, so that any layer
// may name them.

#include <span>
#include <string>

namespace zentriscal {

// A video file format the writer writes, chosen by the file name's extension.
struct VideoFileFormat
{
    const char* extension; // without its dot, lower case
    const char* description; // what --help calls it: "H.264", "VP9", ...
    const char* muxer; // FFmpeg's names from here on
    const char* encoder;
    const char* pixels; // the encoder's pixel format
    const char* encoderOptions;
    const char* muxerOptions;
};

inline constexpr VideoFileFormat kVideoFileFormats[] = {
    { "mp4", "H.264", "mp4", "libx264", "yuv420p", "crf=18:preset=fast", "movflags=+faststart" },
    { "webm", "VP9", "webm", "libvpx-vp9", "yuv420p",
        "crf=32:b=0:deadline=good:cpu-used=4:row-mt=1", "" },
    { "gif", "animated, looping", "gif", "gif", "pal8", "", "loop=0" },
    { "webp", "animated, looping", "webp", "libwebp_anim", "bgra", "quality=90", "loop=0" },
};

// The extensions (without their dots) of the video files a video INPUT may
// be: the containers the reader opens (MP4/MOV, WebM/MKV, AVI, MPEG program
// and transport streams, Ogg, YUV4MPEG2).
inline constexpr const char* kVideoInputExtensions[]
    = { "mp4", "webm", "mkv", "mov", "avi", "m4v", "mpg", "mpeg", "ts", "ogv", "y4m" };

// The format the writer writes for this extension (without its dot, any
// letter case), or nullptr.
const VideoFileFormat* FindVideoFileFormat(const std::string& extension);

// Extensions as a list in words: ".mp4, .webm, .gif or .webp" (the last
// joined by `last`: "or", "and"; an empty `last` joins every one by ", ").
std::string ExtensionList(std::span<const char* const> extensions, const std::string& last);

// The written formats' extensions, in the table's order.
std::span<const char* const> VideoFileExtensions();

} // namespace zentriscal
