/*
 * Wraps FFmpeg's allocation, logging and error calls for the media code, and finds the extension
 * in a file name.
 */
#include "ffmpeg_support.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <new>

namespace zentriscal::media {

FramePtr NewFrame()
{
    FramePtr frame(av_frame_alloc());
    if (!frame)
        throw std::bad_alloc();
    return frame;
}

PacketPtr NewPacket()
{
    PacketPtr packet(av_packet_alloc());
    if (!packet)
        throw std::bad_alloc();
    return packet;
}

void QuietLibraries()
{
    static std::once_flag once;
    // The log level holds for the whole process; call_once sets it a single time even when several
    // threads arrive together.
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

std::string ErrorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

std::string ExtensionOf(const std::string& fileName)
{
    const auto slash = fileName.rfind('/');
    const auto dot = fileName.rfind('.');
    // A dot before the last slash belongs to a folder: "clips.v2/film" has no extension,
    // "clips.v2/Film.MP4" gives "mp4".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string extension = fileName.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

} // namespace zentriscal::media
