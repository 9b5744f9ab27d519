#pragma once

#include "graphics/picture.h"

#include <cstddef>
#include <string>

namespace zentriscal::tools {

// The name that stands for standard input (as INPUT) or output (as OUTPUT).
inline constexpr const char* kStandardStream = "-";

// Loads the picture named on the command line: a file, read as the Load
// command reads it, or "-" for standard input, whose format is found from
// its bytes (a BMP by the program's own codec, any other through Qt's image
// plug-ins). Input that does not begin as a picture is refused once its
// first bytes have been read, not after reading all of it.
// alreadyRead holds the first bytes of standard input when they were read
// before (StartOfStandardInput).
void LoadPicture(
    HeldPicture& picture, const std::string& input, const std::string& alreadyRead = {});

// The first bytes of standard input, up to count (fewer where it ends
// sooner), to tell a video stream from a picture. A file is read where it
// lies and stays unread (consumed false); a pipe's bytes are taken from it
// (consumed true) and must be handed on to what reads the rest.
struct StandardInputStart
{
    std::string bytes;
    bool consumed = false;
};
StandardInputStart StartOfStandardInput(std::size_t count);

// Saves the picture under the name given on the command line, in the format
// its extension names, or writes it to standard output for "-", as a file
// of the given format (bmp, png, jpg, webp, tiff; empty for bmp).
void SavePicture(const HeldPicture& picture, const std::string& output, const std::string& format,
    const EncodeOptions& encoding);

} // namespace zentriscal::tools
