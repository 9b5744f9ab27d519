#pragma once

#include "image.h"

#include <memory>
#include <string>
#include <vector>

namespace zentriscal {

// The picture file formats that HeldPicture::LoadFromFile and SaveToFile know,
// by file name extension. BMP, the program's own codec, is always known;
// other libraries (src/imageio) add theirs at start-up, before any picture
// file is read or written, so that this library needs none of them.
//
// Registration happens on one thread before use; lookups afterwards only
// read the table.

// Choices of how pictures are encoded, where a format offers them.
struct EncodeOptions
{
    // WebP: lossless (VP8L) instead of lossy (VP8) at quality 92.
    bool webpLossless = false;
    // PNG: the threads that deflate the picture; 0 for one a core. (WebP's
    // encoder uses its own threads unless this is 1.)
    int threads = 0;
};

// Reads the named file into a new bitmap, or throws the program's exception
// with the message the user is shown.
using PictureFileReader = std::unique_ptr<Image> (*)(const std::string& fileName);
// Writes the bitmap under exactly this name, with the options where the
// format has them, or throws likewise.
using PictureFileWriter
    = void (*)(const Image& bitmap, const std::string& fileName, const EncodeOptions& options);

struct PictureFileFormat
{
    PictureFileReader read = nullptr; // nullptr: files of this kind are not read
    PictureFileWriter write = nullptr; // nullptr: files of this kind are not written
};

// Makes files with this extension (without its dot, compared without regard
// to case) read and written by the given functions. A reader or writer left
// nullptr keeps the one registered before.
void RegisterPictureFileFormat(const std::string& extension, PictureFileFormat format);

// RegisterPictureFileFormat, or that of another program's table: a module
// loaded into the batch tool registers its formats in the tool's table.
using PictureFormatRegistrar = void (*)(const std::string& extension, PictureFileFormat format);

// The format registered for the extension (any letter case); both functions
// nullptr when none is.
PictureFileFormat FindPictureFileFormat(const std::string& extension);

// The extensions that can be read, or written, in lower case and sorted.
std::vector<std::string> ReadablePictureExtensions();
std::vector<std::string> WritablePictureExtensions();

// The extension with its letters in lower case, as the table keys it.
std::string LowerCaseExtension(std::string extension);

// The extensions that can be written, for a refusal of one that cannot:
// ".bmp, .jpg or .png".
std::string WritableExtensionList();

// A file list mask of every readable extension: "*.bmp;*.gif;...".
std::string ReadablePictureMask();

} // namespace zentriscal
