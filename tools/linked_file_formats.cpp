#include "file_format_library.h"

#include "imageio/picture_io.h"
#include "media/video_reader.h"
#include "media/video_writer.h"

namespace zentriscal::tools {

namespace {

OpenedVideo OpenVideo(const std::string& fileName, const std::string& alreadyRead)
{
    auto reader = std::make_unique<VideoReader>(fileName, alreadyRead);
    const bool hasAudio = reader->HasAudio();
    return { std::move(reader), hasAudio };
}

std::unique_ptr<FrameSink> CreateVideo(const std::string& fileName, int width, int height,
    FrameRate rate, const std::string& audioFrom)
{
    return std::make_unique<VideoWriter>(fileName, width, height, rate, audioFrom);
}

void EncodeWithDefaults(const Image& bitmap, const std::string& extension, const ByteSink& sink)
{
    EncodePicture(bitmap, extension, sink);
}

constexpr FileFormatLibrary kLinked {
    .registerPictureFormats = &RegisterQtPictureFormats,
    .setDefaultEncodeOptions = &SetDefaultEncodeOptions,
    .decodePicture = &DecodePicture,
    .looksLikePicture = &LooksLikePicture,
    .encodePicture = &EncodeWithDefaults,
    .openVideo = &OpenVideo,
    .createVideo = &CreateVideo,
};

} // namespace

const FileFormatLibrary& LinkedFileFormats()
{
    return kLinked;
}

const FileFormatLibrary& FileFormats()
{
    return kLinked;
}

} // namespace zentriscal::tools
