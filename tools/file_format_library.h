#pragma once

// The picture formats beyond BMP (Qt's image plug-ins, the PNG and WebP
// writers) and the video files (FFmpeg's libraries), as tables of
// functions. zentriscal-render reaches them only through them, and loads
// each half only for a job that names a file of its own: a job of BMP files
// in and out never maps Qt's or FFmpeg's libraries (starting them cost a
// third of such a run), a job of pictures maps no FFmpeg and a job of videos
// no Qt (mapping both took 0.1 s, mapping FFmpeg's alone about half of
// that). The program's tests link them in directly.

#include "engine/frame_io.h"
#include "graphics/picture_formats.h"
#include "graphics/safe_file_write.h"
#include "imageio/picture_io.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zentriscal::tools {

// A video file opened for reading, and whether it holds audio to copy.
struct OpenedVideo
{
    std::unique_ptr<FrameSource> frames;
    bool hasAudio = false;
};

// Each member does what the function of src/imageio of the same name does,
// with its exceptions.
struct PictureFormatLibrary
{
    // RegisterQtPictureFormats, into the asking program's table.
    void (*registerPictureFormats)(PictureFormatRegistrar registrar);
    std::unique_ptr<Image> (*decodePicture)(const std::uint8_t* data, std::size_t size);
    bool (*looksLikePicture)(const std::uint8_t* data, std::size_t size);
    void (*encodePicture)(const Image& bitmap, const std::string& extension, const ByteSink& sink,
        const EncodeOptions& options);
};

// The same for src/media.
struct VideoFormatLibrary
{
    // A VideoReader of the named file, or of standard input for "-" after the
    // bytes already read from it.
    OpenedVideo (*openVideo)(const std::string& fileName, const std::string& alreadyRead);
    // A VideoWriter.
    std::unique_ptr<FrameSink> (*createVideo)(const std::string& fileName, int width, int height,
        FrameRate rate, const std::string& audioFrom);
};

// The picture formats and the video files, their libraries loaded the first
// time each is asked for. Throw FileOpenError naming the module when it
// cannot be loaded.
const PictureFormatLibrary& PictureFormats();
const VideoFormatLibrary& VideoFormats();

// Whether a job with this input and output needs the picture formats: one
// that reads anything but a BMP file does, and one that writes pictures
// (writesPictures: one picture or numbered files, not a video) anything but
// BMP files.
bool NeedsFileFormats(const std::string& input, const std::string& output, bool writesPictures);

// The tables over the functions linked into this program: what
// PictureFormats and VideoFormats give where they are linked in, and what
// the loadable modules hand out.
const PictureFormatLibrary& LinkedPictureFormats();
const VideoFormatLibrary& LinkedVideoFormats();

// Each loadable module's one entry point: its table, when the asking
// program was built from the same sources (version equal to
// kFileFormatLibraryVersion), else nullptr.
inline constexpr const char* kPictureFormatEntry = "zentriscal_picture_formats";
inline constexpr const char* kVideoFormatEntry = "zentriscal_video_formats";
inline constexpr int kFileFormatLibraryVersion = 3;
template <class Library> using FileFormatEntry = const Library* (*)(int version);

} // namespace zentriscal::tools
