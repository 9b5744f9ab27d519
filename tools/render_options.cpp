#include "render_options.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>

namespace zentriscal::tools {

namespace {

// A whole decimal number with nothing before or after it.
std::optional<int> ParseInt(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || text.empty())
        return std::nullopt;
    return value;
}

// A finite decimal number rounded once to single precision, as the
// program stores it.
std::optional<float> ParseFloat(const std::string& text)
{
    float value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+')
        ++begin; // from_chars takes no "+"
    if (begin == end || *begin == '+')
        return std::nullopt;
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

ParsedCommandLine Mistake(std::string message)
{
    ParsedCommandLine parsed;
    parsed.action = ParsedCommandLine::Action::Error;
    parsed.error = std::move(message) + " (see zentriscal-render --help)";
    return parsed;
}

bool TakesValue(const std::string& name)
{
    return name == "--facets" || name == "--apex" || name == "--rotation" || name == "--format";
}

} // namespace

ParsedCommandLine ParseRenderCommandLine(const std::vector<std::string>& arguments)
{
    // --help and --version answer whatever else is given.
    for (const std::string& argument : arguments) {
        if (argument == "--")
            break;
        if (argument == "--help") {
            ParsedCommandLine parsed;
            parsed.action = ParsedCommandLine::Action::Help;
            return parsed;
        }
        if (argument == "--version") {
            ParsedCommandLine parsed;
            parsed.action = ParsedCommandLine::Action::Version;
            return parsed;
        }
    }

    ParsedCommandLine parsed;
    RenderOptions& options = parsed.options;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--quiet") {
            options.quiet = true;
            continue;
        }
        std::string name = argument;
        std::optional<std::string> value;
        if (const auto equals = argument.find('='); equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        if (!TakesValue(name))
            return Mistake("unknown option '" + argument + "'");
        if (!value) {
            if (i + 1 == arguments.size())
                return Mistake("option '" + name + "' needs a value");
            value = arguments[++i];
        }
        if (name == "--facets") {
            const std::optional<int> facets = ParseInt(*value);
            if (!facets || *facets < 6 || *facets > 20 || *facets % 2 != 0)
                return Mistake(
                    "--facets takes 6, 8, 10, 12, 14, 16, 18 or 20, not '" + *value + "'");
            options.facets = *facets;
        } else if (name == "--apex") {
            const auto comma = value->find(',');
            const std::optional<float> x
                = comma == std::string::npos ? std::nullopt : ParseFloat(value->substr(0, comma));
            const std::optional<float> y
                = comma == std::string::npos ? std::nullopt : ParseFloat(value->substr(comma + 1));
            if (!x || !y)
                return Mistake("--apex takes two numbers X,Y, not '" + *value + "'");
            options.apexX = *x;
            options.apexY = *y;
        } else if (name == "--format") {
            if (*value != "bmp" && *value != "png" && *value != "jpg" && *value != "webp"
                && *value != "tiff")
                return Mistake("--format takes bmp, png, jpg, webp or tiff, not '" + *value + "'");
            options.format = *value;
        } else {
            const std::optional<float> turn = ParseFloat(*value);
            if (!turn)
                return Mistake("--rotation takes a number of radians, not '" + *value + "'");
            options.rotation = *turn;
        }
    }

    if (operands.size() < 2)
        return Mistake(operands.empty() ? "missing INPUT and OUTPUT" : "missing OUTPUT");
    if (operands.size() > 2)
        return Mistake("extra operand '" + operands[2] + "'");
    options.input = operands[0];
    options.output = operands[1];
    if (!options.format.empty() && options.output != "-")
        return Mistake("--format goes with OUTPUT '-'; a file's extension names its format");
    parsed.action = ParsedCommandLine::Action::Render;
    return parsed;
}

std::string RenderUsage()
{
    return "Usage: zentriscal-render [OPTION]... INPUT OUTPUT\n"
           "Renders the kaleidoscope of the picture INPUT into the picture file OUTPUT,\n"
           "pixel for pixel as the Kaleidoscope command paints it, at the source's size.\n"
           "\n"
           "INPUT may be any picture file that the installed image plug-ins read (BMP,\n"
           "PNG, JPEG, WebP, TIFF, GIF, ...). OUTPUT's extension names its format: .bmp,\n"
           ".png, .jpg or .jpeg (quality 92), .webp (lossless), .tif or .tiff; a name\n"
           "without an extension is written as BMP. An INPUT of - reads standard input\n"
           "(its format is found from its bytes); an OUTPUT of - writes standard output.\n"
           "\n"
           "  --facets N      number of facets: 6, 8, 10, 12, 14, 16, 18 or 20 (default 14)\n"
           "  --apex X,Y      the wedge's apex in source pixels (default 0,0)\n"
           "  --rotation R    direction of the wedge's base edge in radians (default 0)\n"
           "  --format F      format of standard output (OUTPUT -): bmp, png, jpg, webp\n"
           "                  or tiff (default bmp)\n"
           "  --quiet         no progress bar\n"
           "  --help          show this text and exit\n"
           "  --version       show the version and exit\n"
           "\n"
           "Example, in a pipe:\n"
           "  zentriscal-render --facets 8 - - < photo.png > kaleidoscope.bmp\n"
           "\n"
           "Exit status: 0 done, 1 the picture could not be read, rendered or written,\n"
           "2 a mistake on the command line.\n";
}

} // namespace zentriscal::tools
