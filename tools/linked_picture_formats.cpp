/*
 * Puts the imageio functions into one constant table, so that callers reach them through its
 * pointers without including the imageio header.
 */
#include "file_format_library.h"

#include "imageio/picture_io.h"

namespace zentriscal::tools {

namespace {

constexpr PictureFormatLibrary kPictures {
    .registerPictureFormats = &RegisterQtPictureFormats,
    .decodePicture = &DecodePicture,
    .looksLikePicture = &LooksLikePicture,
    .encodePicture = &EncodePicture,
};

} // namespace

const PictureFormatLibrary& LinkedPictureFormats()
{
    return kPictures;
}

} // namespace zentriscal::tools
