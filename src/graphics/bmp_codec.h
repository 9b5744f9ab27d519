#pragma once

#include "image.h"
#include "safe_file_write.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zentriscal {

class ReadableFile;

// Reads a BMP file into a new bitmap. Throws FileOpenError "Cannot open file
// <name>" when the file cannot be opened, and otherwise the failures of
// DecodeBmp.
std::unique_ptr<Image> ReadBmpFile(const std::string& fileName);

// Reads a BMP file already opened, with the failures of DecodeBmp.
std::unique_ptr<Image> ReadBmpFile(const ReadableFile& file);

// Decodes a BMP held in memory. Throws InvalidPictureError "Bitmap image is not
// valid" for a file that is not a valid bitmap, FileReadError "Stream read
// error" for one cut short or claiming more pixels than it holds, and
// PictureTooLargeError "Out of system resources" for a picture too large to hold.
std::unique_ptr<Image> DecodeBmp(const std::uint8_t* data, std::size_t size);

// Writes the bitmap as a 24-bit uncompressed BMP under exactly this name,
// the safe way (safe_file_write.h): an existing file is replaced only once
// the new one is complete. Throws FileCreateError "Cannot create file <name>"
// or FileWriteError "Stream write error".
void WriteBmpFile(const Image& bitmap, const std::string& fileName);

// Puts the bytes of the bitmap as a 24-bit uncompressed BMP file into the
// sink, in pieces of about 256 KiB.
void WriteBmp(const Image& bitmap, const ByteSink& sink);

} // namespace zentriscal
