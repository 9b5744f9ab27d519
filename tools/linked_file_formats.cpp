// PictureFormats() and VideoFormats() over the functions linked into this
// program.

#include "file_format_library.h"

namespace zentriscal::tools {

const PictureFormatLibrary& PictureFormats()
{
    return LinkedPictureFormats();
}

const VideoFormatLibrary& VideoFormats()
{
    return LinkedVideoFormats();
}

} // namespace zentriscal::tools
