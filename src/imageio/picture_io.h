#pragma once

// Picture files through Qt's image plug-ins (PNG, JPEG, WebP, TIFF, GIF and
// whatever else the installed plug-ins read), for the window and the batch
// tool alike. Needs no display and no platform plug-in.
//
// What a loaded picture holds: the decoder's first image, turned upright by
// its EXIF orientation, with transparent pixels shown over white and
// channels of more than eight bits reduced to eight by round(v * 255 / max),
// halves rounded up (the BMP reader's rounding).
//
// Load failures, with the message the user is shown:
//   EFOpenError      "Cannot open file <name>"
//   EInvalidGraphic  "Picture file is not valid" (no decoder knows the content)
//   EOutOfResources  "Picture is too large (W x H pixels; the most is 268435456)",
//                    found from the header before any pixel memory is taken
//   EReadError       "Picture file is damaged or cut short": a decoder failure,
//                    or data that ends before the picture does (for JPEG and
//                    GIF, whose decoders paint over it: file_end_check.h,
//                    jpeg_warning_watch.h)

#include "bitmap.h"
#include "safe_file_write.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zentriscal {

// Makes TPicture::LoadFromFile read every extension that Qt's image plug-ins
// read, and SaveToFile write .png, .jpg, .jpeg, .webp, .tif and .tiff, where
// the plug-ins write them. BMP stays with the program's own codec. Call once
// at start-up, before the first picture file is read or written.
void RegisterQtPictureFormats();

// Reads the named file through Qt's image plug-ins; the decoder is chosen by
// the content, not the name.
std::unique_ptr<TBitmap> ReadQtPictureFile(const std::string& fileName);

// Decodes picture file bytes held in memory through Qt's image plug-ins.
std::unique_ptr<TBitmap> DecodeQtPicture(const std::uint8_t* data, std::size_t size);

// Decodes picture file bytes of any readable format: a BMP (starting "BM")
// by the program's own codec, anything else through Qt's image plug-ins.
std::unique_ptr<TBitmap> DecodePicture(const std::uint8_t* data, std::size_t size);

// Whether the first bytes of a picture file (a few kilobytes suffice) are
// those of a format that DecodePicture reads.
bool LooksLikePicture(const std::uint8_t* data, std::size_t size);

// Puts the bitmap, as a file of the format that the extension names (any
// letter case), into the sink: BMP by the program's own codec (24 bits,
// written as it is made), PNG, JPEG (quality 92), WebP (lossless) and TIFF
// (LZW) through Qt (made in memory, then written in one piece). Throws
// EInvalidGraphic for an extension it does not write or a picture the
// format cannot hold, and EWriteError "Stream write error" when the encoder
// fails.
void EncodePicture(const TBitmap& bitmap, const std::string& extension, const ByteSink& sink);

// Writes the bitmap under exactly this name, in the format its extension
// names, the safe way (safe_file_write.h).
void WriteQtPictureFile(const TBitmap& bitmap, const std::string& fileName);

} // namespace zentriscal
