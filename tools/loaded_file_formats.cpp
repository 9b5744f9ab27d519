// PictureFormats() and VideoFormats() for zentriscal-render: the module
// that holds Qt's image plug-ins, and the one that holds FFmpeg's libraries,
// each loaded the first time a job asks for it.

#include "file_format_library.h"

#include "graphics/exceptions.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace zentriscal::tools {

namespace {

// A module's place beside the program, the same in the build folder and
// where the program is installed (ZENTRISCAL_PICTURE_FORMAT_MODULE and
// ZENTRISCAL_VIDEO_FORMAT_MODULE are their paths from the program's folder).
std::string ModulePath(const char* fromProgram)
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return (program.parent_path() / fromProgram).lexically_normal().string();
}

template <class Library> const Library& Load(const char* fromProgram, const char* entryName)
{
    const std::string path = ModulePath(fromProgram);
    // Kept for the life of the process: the pictures and frames it makes may
    // be destroyed as late as the program's end.
    void* module = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module)
        throw FileOpenError("Cannot load " + path + ": " + ::dlerror());
    const auto entry = reinterpret_cast<FileFormatEntry<Library>>(::dlsym(module, entryName));
    const Library* library = entry ? entry(kFileFormatLibraryVersion) : nullptr;
    if (!library)
        throw FileOpenError("Cannot load " + path + ": it belongs to another build of Zentriscal");
    return *library;
}

} // namespace

const PictureFormatLibrary& PictureFormats()
{
    static const PictureFormatLibrary& library
        = Load<PictureFormatLibrary>(ZENTRISCAL_PICTURE_FORMAT_MODULE, kPictureFormatEntry);
    return library;
}

const VideoFormatLibrary& VideoFormats()
{
    static const VideoFormatLibrary& library
        = Load<VideoFormatLibrary>(ZENTRISCAL_VIDEO_FORMAT_MODULE, kVideoFormatEntry);
    return library;
}

} // namespace zentriscal::tools
