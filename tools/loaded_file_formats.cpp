// FileFormats() for zentriscal-render: the module that holds Qt's image
// plug-ins and FFmpeg's libraries is loaded the first time a job asks for it.

#include "file_format_library.h"

#include "graphics/exceptions.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace zentriscal::tools {

namespace {

// The module's place beside the program, the same in the build folder and
// where the program is installed (ZENTRISCAL_FILE_FORMAT_MODULE is its path
// from the program's folder).
std::string ModulePath()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return (program.parent_path() / ZENTRISCAL_FILE_FORMAT_MODULE).lexically_normal().string();
}

const FileFormatLibrary& Load()
{
    const std::string path = ModulePath();
    // Kept for the life of the process: the pictures and frames it makes may
    // be destroyed as late as the program's end.
    void* module = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module)
        throw FileOpenError("Cannot load " + path + ": " + ::dlerror());
    const auto entry = reinterpret_cast<FileFormatEntry>(::dlsym(module, kFileFormatEntry));
    const FileFormatLibrary* library = entry ? entry(kFileFormatLibraryVersion) : nullptr;
    if (!library)
        throw FileOpenError("Cannot load " + path + ": it belongs to another build of Zentriscal");
    return *library;
}

} // namespace

const FileFormatLibrary& FileFormats()
{
    static const FileFormatLibrary& library = Load();
    return library;
}

} // namespace zentriscal::tools
