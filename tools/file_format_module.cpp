// The loadable module that zentriscal-render maps for picture formats beyond
// BMP and for video files: the program's picture and video libraries, with
// Qt's and FFmpeg's, behind one entry point.

#include "file_format_library.h"

extern "C" __attribute__((visibility("default"))) const zentriscal::tools::FileFormatLibrary*
zentriscal_file_formats(int version)
{
    using namespace zentriscal::tools;
    return version == kFileFormatLibraryVersion ? &LinkedFileFormats() : nullptr;
}
