// The loadable module that zentriscal-render maps for video files: the
// program's video library, with FFmpeg's, behind one entry point.

#include "file_format_library.h"

extern "C" __attribute__((visibility("default"))) const zentriscal::tools::VideoFormatLibrary*
zentriscal_video_formats(int version)
{
    using namespace zentriscal::tools;
    return version == kFileFormatLibraryVersion ? &LinkedVideoFormats() : nullptr;
}
