// The loadable module that zentriscal-render maps for picture formats beyond
// BMP: the program's picture library, with Qt's, behind one entry point.

#include "file_format_library.h"

extern "C" __attribute__((visibility("default"))) const zentriscal::tools::PictureFormatLibrary*
zentriscal_picture_formats(int version)
{
    using namespace zentriscal::tools;
    return version == kFileFormatLibraryVersion ? &LinkedPictureFormats() : nullptr;
}
