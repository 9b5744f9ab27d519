#pragma once

#include <string>
#include <vector>

namespace zentriscal::tools {

// What the command line asks of zentriscal-render. The wedge starts from the
// values the program starts with: 14 facets, apex (0, 0), rotation 0.
struct RenderOptions
{
    int facets = 14;
    float apexX = 0;
    float apexY = 0;
    float rotation = 0;
    bool quiet = false;
    std::string input; // "-": standard input
    std::string output; // "-": standard output
    std::string format; // of standard output: bmp, png, jpg, webp or tiff; empty for bmp
};

// What the command line amounts to: a render, a request for the usage or the
// version, or a mistake described in one line.
struct ParsedCommandLine
{
    enum class Action { Render, Help, Version, Error };
    Action action = Action::Error;
    RenderOptions options;
    std::string error;
};

// Reads the arguments after the program's name:
//   [--facets N] [--apex X,Y] [--rotation R] [--format F] [--quiet] INPUT OUTPUT
// and --help, --version. --format names the format of standard output and
// goes only with OUTPUT "-"; a file's format is named by its extension. An option's value may
// follow it as the next argument or after "=" (--facets=8). "--" ends the options, so that file
// names may start with "-". --help or --version anywhere among the options
// wins over every other argument.
ParsedCommandLine ParseRenderCommandLine(const std::vector<std::string>& arguments);

// The text --help prints.
std::string RenderUsage();

} // namespace zentriscal::tools
