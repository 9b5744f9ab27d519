#include "file_format_library.h"

#include "graphics/picture.h"

namespace zentriscal::tools {

namespace {

// By the extension that the table of picture formats goes by.
bool NamesBmpFile(const std::string& name)
{
    return LowerCaseExtension(PictureFileExtension(name)) == "bmp";
}

} // namespace

bool NeedsFileFormats(const std::string& input, const std::string& output, bool writesPictures)
{
    return !NamesBmpFile(input) || (writesPictures && !NamesBmpFile(output));
}

} // namespace zentriscal::tools
