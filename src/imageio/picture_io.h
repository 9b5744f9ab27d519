#pragma once

// Picture files through Qt's image plug-ins (PNG, JPEG, WebP, TIFF, GIF and
// whatever else the installed plug-ins read), PNG and WebP written by the
// program's own writers, for the window and the batch tool alike. Needs no display and no platform
// plug-in.
//
// What a loaded picture holds: the decoder's first image, turned upright by
// its EXIF orientation, with transparent pixels shown over white and
// channels of more than eight bits reduced to eight by round(v * 255 / max),
// halves rounded up (the BMP reader's rounding).
//
// Load failures, with the message the user is shown:
//   FileOpenError      "Cannot open file <name>"
//   InvalidPictureError  "Picture file is not valid" (no decoder knows the content)
//   PictureTooLargeError  "Picture is too large (W x H pixels; the most is 268435456)",
//                    found from the header before any pixel memory is taken
//   FileReadError       "Picture file is damaged or cut short": a decoder failure,
//                    or data that ends before the picture does (for JPEG and
//                    GIF, whose decoders paint over it: file_end_check.h,
//                    jpeg_warning_watch.h)

#include "graphics/image.h"
#include "graphics/picture_formats.h"
#include "graphics/safe_file_write.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zentriscal {

// Makes HeldPicture::LoadFromFile read every extension that Qt's image plug-ins
// read, and SaveToFile write .png and .webp (by the program's own writers)
// and .jpg, .jpeg, .tif and .tiff, where Qt's plug-ins write them. BMP stays with the program's own
// codec. Call once at start-up, before the first picture file is read or
// written. The formats go into the table that registrar fills.
void RegisterQtPictureFormats(PictureFormatRegistrar registrar = &RegisterPictureFileFormat);

// Reads the named file through Qt's image plug-ins; the decoder is chosen by
// the content, not the name, and BMP content (starting "BM") goes to the
// program's own codec, as DecodePicture sends it (with that codec's
// failures, bmp_codec.h).
std::unique_ptr<Image> ReadQtPictureFile(const std::string& fileName);

// Decodes picture file bytes of any readable format: a BMP (starting "BM")
// by the program's own codec, anything else through Qt's image plug-ins.
std::unique_ptr<Image> DecodePicture(const std::uint8_t* data, std::size_t size);

// Whether the first bytes of a picture file (a few kilobytes suffice) are
// those of a format that DecodePicture reads.
bool LooksLikePicture(const std::uint8_t* data, std::size_t size);

// Puts the bitmap, as a file of the format that the extension names (any
// letter case), into the sink: BMP by the program's own codec (24 bits,
// written as it is made), PNG by the program's own writer (8-bit RGB, deflated
// on every core, written as it is made: png_writer.h), WebP through libwebp
// (lossy at quality 92, or lossless with options.webpLossless), JPEG
// (quality 92) and TIFF (LZW) through Qt (made in memory, then written in
// one piece). Throws InvalidPictureError for an extension it does not write or a
// picture the format cannot hold, and FileWriteError "Stream write error" when
// the encoder fails. The sink's own exceptions pass through.
void EncodePicture(const Image& bitmap, const std::string& extension, const ByteSink& sink,
    const EncodeOptions& options = {});

// Writes the bitmap under exactly this name, in the format its extension
// names (one of kWriteFormats, write_formats.h), the safe way
// (safe_file_write.h). It is what HeldPicture::SaveToFile calls for these
// extensions.
void EncodePictureFile(
    const Image& bitmap, const std::string& fileName, const EncodeOptions& options = {});

} // namespace zentriscal
