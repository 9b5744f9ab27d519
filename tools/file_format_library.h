#pragma once

// The picture formats beyond BMP (Qt's image plug-ins, the PNG and WebP
// writers) and the video files (FFmpeg's libraries), as one table of
// functions. zentriscal-render reaches them only through it, and loads them
// only for a job that names a file of theirs: a job of BMP files in and out
// never maps Qt's or FFmpeg's libraries (starting them cost a third of such
// a run). The program's tests link them in directly.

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

// Each member does what the function of src/imageio or src/media of the same
// name does, with its exceptions.
struct FileFormatLibrary
{
    // RegisterQtPictureFormats, into the asking program's table.
    void (*registerPictureFormats)(PictureFormatRegistrar registrar);
    std::unique_ptr<Image> (*decodePicture)(const std::uint8_t* data, std::size_t size);
    bool (*looksLikePicture)(const std::uint8_t* data, std::size_t size);
    void (*encodePicture)(const Image& bitmap, const std::string& extension, const ByteSink& sink,
        const EncodeOptions& options);
    // A VideoReader of the named file, or of standard input for "-" after the
    // bytes already read from it.
    OpenedVideo (*openVideo)(const std::string& fileName, const std::string& alreadyRead);
    // A VideoWriter.
    std::unique_ptr<FrameSink> (*createVideo)(const std::string& fileName, int width, int height,
        FrameRate rate, const std::string& audioFrom);
};

// The table, the libraries loaded the first time it is asked for. Throws
// FileOpenError naming the module when it cannot be loaded.
const FileFormatLibrary& FileFormats();

// Whether a job with this input and output needs the table: anything but a
// BMP file read and a BMP file (or numbered BMP files) written does.
bool NeedsFileFormats(const std::string& input, const std::string& output);

// The table over the functions linked into this program: what FileFormats
// gives where they are linked in, and what the loadable module hands out.
const FileFormatLibrary& LinkedFileFormats();

// The loadable module's one entry point: LinkedFileFormats() of the module,
// when the asking program was built from the same sources (version equal to
// kFileFormatLibraryVersion), else nullptr.
inline constexpr const char* kFileFormatEntry = "zentriscal_file_formats";
inline constexpr int kFileFormatLibraryVersion = 2;
using FileFormatEntry = const FileFormatLibrary* (*)(int version);

} // namespace zentriscal::tools
