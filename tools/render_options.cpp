#include "render_options.h"

#include "frame_names.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <system_error>

namespace zentriscal::tools {

namespace {

constexpr int kMaxFrames = 1000000;
constexpr int kMaxTurns = 1000;
constexpr int kMaxThreads = 256;
constexpr std::int64_t kMaxFillPixels = std::int64_t(1) << 28;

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

// A finite decimal number, rounded once to the type (a float as the
// program stores it).
template <class Number> std::optional<Number> ParseNumber(const std::string& text)
{
    Number value = 0;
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

std::optional<float> ParseFloat(const std::string& text)
{
    return ParseNumber<float>(text);
}

// A whole number from lowest to highest.
std::optional<int> ParseIntBetween(const std::string& text, int lowest, int highest)
{
    const std::optional<int> value = ParseInt(text);
    if (!value || *value < lowest || *value > highest)
        return std::nullopt;
    return value;
}

// Two numbers X,Y.
bool ParsePoint(const std::string& text, float& x, float& y)
{
    const auto comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    const std::optional<float> parsedX = ParseFloat(text.substr(0, comma));
    const std::optional<float> parsedY = ParseFloat(text.substr(comma + 1));
    if (!parsedX || !parsedY)
        return false;
    x = *parsedX;
    y = *parsedY;
    return true;
}

// WIDTHxHEIGHT, each at least 1, no larger together than a picture may be.
bool ParseSize(const std::string& text, int& width, int& height)
{
    const auto times = text.find('x');
    if (times == std::string::npos)
        return false;
    const std::optional<int> w = ParseInt(text.substr(0, times));
    const std::optional<int> h = ParseInt(text.substr(times + 1));
    if (!w || !h || *w < 1 || *h < 1 || std::int64_t(*w) * std::int64_t(*h) > kMaxFillPixels)
        return false;
    width = *w;
    height = *h;
    return true;
}

bool EndsWithY4m(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string end = name.substr(name.size() - 4);
    std::transform(end.begin(), end.end(), end.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return end == ".y4m";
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
    for (const char* option : { "--facets", "--apex", "--rotation", "--size", "--frames", "--turns",
             "--apex-to", "--fps", "--threads", "--format" })
        if (name == option)
            return true;
    return false;
}

// Mistakes in how the options and OUTPUT go together, or an empty text.
std::string CombinationMistake(const RenderOptions& options, bool turnsGiven)
{
    if (options.frames == 0) {
        if (turnsGiven)
            return "--turns goes with --frames";
        if (options.moveApex)
            return "--apex-to goes with --frames";
    }
    if (options.fillWidth != 0 && !options.fill)
        return "--size goes with --fill; the kaleidoscope has the source's size";
    const OutputKind kind = OutputKindOf(options);
    if (!options.format.empty() && options.output != "-")
        return "--format goes with OUTPUT '-'; a file's extension names its format";
    if (!options.format.empty() && options.frames > 0)
        return "--format goes with one picture; frames on standard output are a YUV4MPEG2 stream";
    if (options.framesPerSecondGiven && kind != OutputKind::Stream)
        return "--fps goes with a YUV4MPEG2 stream (OUTPUT - or a .y4m file)";
    if (options.frames > 0 && kind == OutputKind::Picture) {
        if (LooksLikeFramePattern(options.output))
            return "OUTPUT '" + options.output
                + "' may hold one frame number field (%d, %05d, ...) and no other % field "
                  "(%% for a %)";
        return "--frames needs an OUTPUT that holds frames: a name with a frame number field "
               "(frames/k%04d.bmp), a .y4m file or - (a YUV4MPEG2 stream on standard output)";
    }
    return {};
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
    bool turnsGiven = false;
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
        if (argument == "--fill") {
            options.fill = true;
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
            if (!ParsePoint(*value, options.apexX, options.apexY))
                return Mistake("--apex takes two numbers X,Y, not '" + *value + "'");
        } else if (name == "--format") {
            if (*value != "bmp" && *value != "png" && *value != "jpg" && *value != "webp"
                && *value != "tiff")
                return Mistake("--format takes bmp, png, jpg, webp or tiff, not '" + *value + "'");
            options.format = *value;
        } else if (name == "--apex-to") {
            if (!ParsePoint(*value, options.apexToX, options.apexToY))
                return Mistake("--apex-to takes two numbers X,Y, not '" + *value + "'");
            options.moveApex = true;
        } else if (name == "--rotation") {
            const std::optional<float> turn = ParseFloat(*value);
            if (!turn)
                return Mistake("--rotation takes a number of radians, not '" + *value + "'");
            options.rotation = *turn;
        } else if (name == "--size") {
            if (!ParseSize(*value, options.fillWidth, options.fillHeight))
                return Mistake("--size takes WIDTHxHEIGHT in pixels, such as 1920x1080, of at "
                               "most 268435456 pixels in all, not '"
                    + *value + "'");
        } else if (name == "--frames") {
            const std::optional<int> frames = ParseIntBetween(*value, 1, kMaxFrames);
            if (!frames)
                return Mistake("--frames takes a whole number from 1 to "
                    + std::to_string(kMaxFrames) + ", not '" + *value + "'");
            options.frames = *frames;
        } else if (name == "--turns") {
            const std::optional<double> turns = ParseNumber<double>(*value);
            if (!turns || std::fabs(*turns) > kMaxTurns)
                return Mistake("--turns takes a number of full turns from -"
                    + std::to_string(kMaxTurns) + " to " + std::to_string(kMaxTurns) + ", not '"
                    + *value + "'");
            options.turns = *turns;
            turnsGiven = true;
        } else if (name == "--fps") {
            const std::optional<int> fps = ParseIntBetween(*value, 1, 1000);
            if (!fps)
                return Mistake("--fps takes a whole number from 1 to 1000, not '" + *value + "'");
            options.framesPerSecond = *fps;
            options.framesPerSecondGiven = true;
        } else {
            const std::optional<int> threads = ParseIntBetween(*value, 1, kMaxThreads);
            if (!threads)
                return Mistake("--threads takes a whole number from 1 to "
                    + std::to_string(kMaxThreads) + ", not '" + *value + "'");
            options.threads = *threads;
        }
    }

    if (operands.size() < 2)
        return Mistake(operands.empty() ? "missing INPUT and OUTPUT" : "missing OUTPUT");
    if (operands.size() > 2)
        return Mistake("extra operand '" + operands[2] + "'");
    options.input = operands[0];
    options.output = operands[1];
    if (const std::string mistake = CombinationMistake(options, turnsGiven); !mistake.empty())
        return Mistake(mistake);
    parsed.action = ParsedCommandLine::Action::Render;
    return parsed;
}

OutputKind OutputKindOf(const RenderOptions& options)
{
    if (EndsWithY4m(options.output) || (options.frames > 0 && options.output == "-"))
        return OutputKind::Stream;
    if (options.frames > 0 && FrameNamePattern::Parse(options.output))
        return OutputKind::NumberedFiles;
    return OutputKind::Picture;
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
           "  --fill          a seamless fill instead: every pixel painted, the source\n"
           "                  smoothed and mirrored at its edges, no black corners\n"
           "  --size WxH      the fill's size in pixels (default the source's)\n"
           "  --threads N     render on N threads, 1 to 256 (default one for each core);\n"
           "                  the picture is the same for any N\n"
           "  --format F      format of standard output (OUTPUT -): bmp, png, jpg, webp\n"
           "                  or tiff (default bmp)\n"
           "  --quiet         no progress bar\n"
           "  --help          show this text and exit\n"
           "  --version       show the version and exit\n"
           "\n"
           "Example, in a pipe:\n"
           "  zentriscal-render --facets 8 - - < photo.png > kaleidoscope.bmp\n"
           "\n"
           "Animation:\n"
           "  --frames N      render N frames (1 to 1000000); frame k (from 0) turns the\n"
           "                  wedge to R + 2 pi T k / N, worked out in double precision\n"
           "                  and stored as a float like --rotation\n"
           "  --turns T       full turns of the wedge over the N frames (default 1)\n"
           "  --apex-to X,Y   move the apex in a straight line from --apex (frame 0)\n"
           "                  to X,Y (frame N-1)\n"
           "  --fps F         frames a second of a stream, 1 to 1000 (default 30)\n"
           "With --frames, OUTPUT is one of:\n"
           "  a name with a frame number field, such as frames/k%04d.bmp: a file a frame\n"
           "      (numbered from 0; %d, %5d or %05d, and %% for a %)\n"
           "  a name ending in .y4m, or - for standard output: one YUV4MPEG2 video stream\n"
           "      (4:2:0, BT.601 limited range) that ffmpeg reads, for example\n"
           "      zentriscal-render --frames 240 photo.bmp - | ffmpeg -i - spin.mp4\n"
           "A .y4m OUTPUT without --frames holds the one picture as a stream of one frame.\n"
           "Ctrl+C stops between two frames: the frames written so far stay whole.\n"
           "\n"
           "Exit status: 0 done, 1 the picture could not be read, rendered or written,\n"
           "2 a mistake on the command line, 128 + the signal's number when stopped\n"
           "(130 for Ctrl+C).\n";
}

} // namespace zentriscal::tools
