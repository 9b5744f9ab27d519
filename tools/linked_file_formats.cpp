// PictureFormats() and VideoFormats() over the functions linked into this
// program.

#include "file_format_library.h"

namespace zentriscal::tools {

const FileFormatLibrary& PictureFormats()
{
    return LinkedPictureFormats();
}

const FileFormatLibrary& VideoFormats()
{
    return LinkedVideoFormats();
}

} // namespace zentriscal::tools
