#include "file_format_library.h"

namespace zentriscal::tools {

namespace {

bool NamesBmpFile(const std::string& name)
{
    const std::size_t dot = name.find_last_of("./");
    return dot != std::string::npos && name[dot] == '.'
        && LowerCaseExtension(name.substr(dot + 1)) == "bmp";
}

} // namespace

bool NeedsFileFormats(const std::string& input, const std::string& output)
{
    return !NamesBmpFile(input) || !NamesBmpFile(output);
}

} // namespace zentriscal::tools
