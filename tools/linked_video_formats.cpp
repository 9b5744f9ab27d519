/*
 * Puts two adapters over the media reader and writer into one constant table, so that callers get
 * their frames through pointers and need neither header.
 */
#include "file_format_library.h"

#include "media/video_reader.h"
#include "media/video_writer.h"

#include <utility>

namespace zentriscal::tools {

namespace {

OpenedVideo OpenVideo(const std::string& fileName, const std::string& alreadyRead)
{
    auto reader = std::make_unique<VideoReader>(fileName, alreadyRead);
    // Asked before the return, because the move there leaves reader empty.
    const bool hasAudio = reader->HasAudio();
    return { std::move(reader), hasAudio };
}

std::unique_ptr<FrameSink> CreateVideo(const std::string& fileName, int width, int height,
    FrameRate rate, const std::string& audioFrom)
{
    return std::make_unique<VideoWriter>(fileName, width, height, rate, audioFrom);
}

constexpr VideoFormatLibrary kVideos {
    .openVideo = &OpenVideo,
    .createVideo = &CreateVideo,
};

} // namespace

const VideoFormatLibrary& LinkedVideoFormats()
{
    return kVideos;
}

} // namespace zentriscal::tools
