/*
 * Turns the command line into one ProgramArguments value, in two passes over the same list. The
 * first looks only for a request for help or the version, so such a request wins even over a
 * mistake before it; the second sorts the rest into options and operands and stops at the first
 * unknown option.
 */
#include "program_arguments.h"

namespace zentriscal {

namespace {

ProgramArguments Answer(ProgramArguments::Action action)
{
    ProgramArguments parsed;
    parsed.action = action;
    return parsed;
}

ProgramArguments Mistake(const std::string& message)
{
    // The result holds only the action and the message: a picture or reset flag read before the
    // mistake is dropped.
    ProgramArguments parsed = Answer(ProgramArguments::Action::Error);
    parsed.error = message + " (see zentriscal --help)";
    return parsed;
}

} // namespace

ProgramArguments ParseProgramArguments(const std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments) {
        if (argument == "--")
            break;
        if (argument == "--help")
            return Answer(ProgramArguments::Action::Help);
        if (argument == "--version")
            return Answer(ProgramArguments::Action::Version);
    }

    std::vector<std::string> operands;
    bool optionsEnded = false;
    bool resetSettings = false;
    for (const std::string& argument : arguments) {
        // Only the first "--" is swallowed; after it "--help", "-x" or another "--" is an operand.
        // A lone "-" is one anywhere, being too short for an option.
        if (!optionsEnded && argument == "--")
            optionsEnded = true;
        else if (!optionsEnded && argument == "--reset-settings")
            resetSettings = true;
        else if (!optionsEnded && argument.size() > 1 && argument[0] == '-')
            return Mistake("unknown option '" + argument + "'");
        else
            operands.push_back(argument);
    }
    // Checked after the loop, so an unknown option is reported first. For "a b c" the message
    // names b.
    if (operands.size() > 1)
        return Mistake("extra operand '" + operands[1] + "': one picture at a time");
    ProgramArguments parsed = Answer(ProgramArguments::Action::Start);
    parsed.resetSettings = resetSettings;
    if (!operands.empty())
        parsed.picture = operands.front();
    return parsed;
}

std::string ProgramUsage()
{
    return "Usage: zentriscal [PICTURE]\n"
           "Turns a wedge of a picture into a kaleidoscope image, in a window.\n"
           "With PICTURE, starts with that picture file loaded as the source picture,\n"
           "as the Load command of the Load/Save window loads it.\n"
           "\n"
           "  --reset-settings  forget the remembered settings (folder, recent files,\n"
           "                    facet count, Live, zoom, window) and start with the defaults\n"
           "  --help            show this text and exit\n"
           "  --version         show the version and exit\n";
}

} // namespace zentriscal
