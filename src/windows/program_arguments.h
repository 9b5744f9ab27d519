#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zentriscal {

// What the command line asks of zentriscal: start (with a picture to open,
// or none), show the usage or the version, or a mistake described in one
// line.
struct ProgramArguments
{
    enum class Action { Start, Help, Version, Error };
    Action action = Action::Start;
    // The picture to open at start, if any.
    std::optional<std::string> picture;
    // Start with every remembered setting forgotten.
    bool resetSettings = false;
    std::string error;
};

// Reads the arguments after the program's name: [PICTURE],
// --reset-settings, --help, --version. "--" ends the options, so that a picture's name may start
// with
// "-". --help or --version among the options wins over every other argument.
ProgramArguments ParseProgramArguments(const std::vector<std::string>& arguments);

// The text --help prints.
std::string ProgramUsage();

} // namespace zentriscal
