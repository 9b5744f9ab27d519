#pragma once

#include "image.h"
#include "picture_formats.h"

#include <memory>
#include <string>

namespace zentriscal {

// Reading and writing picture files for the user, in the window and in the
// batch tool alike: every failure's message names the file and gives the
// cause in plain words, and the failure's kind is the one the format's
// reader or writer gave (FileOpenError where the file was never reached).
//
//   Cannot open file <name>: it does not exist
//   Cannot open file <name>: it is a folder
//   Cannot open file <name>: permission denied
//   Cannot open file <name>: it is not a picture Zentriscal reads
//   Cannot open file <name>: it is damaged or cut short
//   Cannot open file <name>: the picture is too large (W x H pixels; ...)
//   Cannot save file <name>: it is a folder / its folder does not exist /
//                            permission denied / the name must end in ...
//
// A name left empty gives "No file name was given". A failed read or write
// leaves every file as it was (writes go through safe_file_write.h).

// Reads the named file by the format its extension names (picture_formats.h).
std::unique_ptr<Image> ReadPictureFile(const std::string& fileName);

// Writes the bitmap under exactly this name in the format its extension
// names (a name without one as a 24-bit BMP), with the options where the
// format has them.
void WritePictureFile(
    const Image& bitmap, const std::string& fileName, const EncodeOptions& options = {});

} // namespace zentriscal
