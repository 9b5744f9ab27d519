#include "file_format_library.h"

#include "imageio/picture_io.h"

namespace zentriscal::tools {

namespace {

constexpr FileFormatLibrary kPictures {
    .registerPictureFormats = &RegisterQtPictureFormats,
    .decodePicture = &DecodePicture,
    .looksLikePicture = &LooksLikePicture,
    .encodePicture = &EncodePicture,
    .openVideo = nullptr,
    .createVideo = nullptr,
};

} // namespace

const FileFormatLibrary& LinkedPictureFormats()
{
    return kPictures;
}

} // namespace zentriscal::tools
