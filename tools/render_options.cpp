/*
 * Turns the command line of zentriscal-render into checked RenderOptions, or into one line that
 * tells the mistake, and builds the usage text. One table, Options(), drives the parsing, the
 * lookups by name and the option lists of the usage. Parsing goes in stages: --help and --version,
 * then each option's own value, then INPUT and OUTPUT, and last the rules between options, which
 * can be judged only when all of them are known. Those rules rest on OutputKindOf, which sorts
 * OUTPUT by its name and the options without opening it. CellMistake is left for when a picture's
 * size is known.
 */
#include "render_options.h"

#include "engine/facet_counts.h"
#include "engine/tile_fold.h"
#include "frame_names.h"
#include "media/video_formats.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <system_error>

namespace zentriscal::tools {

namespace {

constexpr int kMaxFrames = 1000000;
constexpr int kMaxTurns = 1000;
constexpr int kMaxThreads = 256;
// 2^28 = 268435456. The refusal text of --size spells this number out, so the two have to change
// together.
constexpr std::int64_t kMaxFillPixels = std::int64_t(1) << 28;

// A whole decimal number with nothing before or after it.
std::optional<int> ParseInt(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // stop has to reach the end of the text: "12px" parses as 12 but stops at "p" and is refused.
    // A number too large for int comes back as an error, and a leading "+" or a space is refused
    // by from_chars itself.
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
    // One "+" has been skipped by now, so "+1.5" is read as 1.5 while "++1.5" and a lone "+" are
    // refused.
    if (begin == end || *begin == '+')
        return std::nullopt;
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
    // from_chars also reads "inf" and "nan" as numbers, which is why isfinite is needed: no caller
    // checks for them again. An exponent is fine, so "1e3" gives 1000.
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
    // Splits at the first comma; in "1,2,3" the second part is "2,3", which ParseFloat refuses
    // because of what follows the 2.
    const auto comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    const std::optional<float> parsedX = ParseFloat(text.substr(0, comma));
    const std::optional<float> parsedY = ParseFloat(text.substr(comma + 1));
    if (!parsedX || !parsedY)
        return false;
    // Stored only when both numbers are good, so a refused text leaves x and y as they were.
    x = *parsedX;
    y = *parsedY;
    return true;
}

// WIDTHxHEIGHT, each at least 1, no larger together than a picture may be.
bool ParseSize(const std::string& text, int& width, int& height)
{
    // Only a small "x" separates the numbers: "1920X1080" is refused.
    const auto times = text.find('x');
    if (times == std::string::npos)
        return false;
    const std::optional<int> w = ParseInt(text.substr(0, times));
    const std::optional<int> h = ParseInt(text.substr(times + 1));
    // Multiplied in 64 bits, since two valid ints can overflow an int: 100000x100000 is 10^10
    // pixels. The limit itself is allowed, so 16384x16384, exactly 2^28 pixels, passes.
    if (!w || !h || *w < 1 || *h < 1 || std::int64_t(*w) * std::int64_t(*h) > kMaxFillPixels)
        return false;
    width = *w;
    height = *h;
    return true;
}

// The name's extension from its last dot, in lower case; empty without one.
std::string LowerExtension(const std::string& name)
{
    const auto dot = name.rfind('.');
    // A slash after the last dot means that the dot belongs to a folder: "out.d/frame" has no
    // extension, while "out.d/frame.PNG" gives ".png".
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos)
        return {};
    std::string extension = name.substr(dot);
    // The lambda takes an unsigned char because tolower is undefined for negative values, which a
    // plain char holding a byte of a non-ASCII name can have.
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool EndsWithY4m(const std::string& name)
{
    return LowerExtension(name) == ".y4m";
}

// The written video formats with what they hold: ".mp4 (H.264), .webm (VP9),
// .gif or .webp (animated, looping)", formats that hold the same named once.
std::string WrittenVideoDescriptions()
{
    std::string text;
    const std::span<const VideoFileFormat> formats(kVideoFileFormats);
    for (std::size_t first = 0; first < formats.size();) {
        // Finds the run of neighbours that share the description at first. Only neighbours are
        // joined, so formats holding the same have to stand next to each other in
        // kVideoFileFormats, or their description would be listed twice.
        std::size_t end = first + 1;
        while (end < formats.size()
            && std::string(formats[end].description) == formats[first].description)
            ++end;
        std::vector<const char*> group;
        for (std::size_t i = first; i < end; ++i)
            group.push_back(formats[i].extension);
        text += (text.empty() ? "" : ", ") + ExtensionList(group, "or") + " ("
            + formats[first].description + ")";
        first = end;
    }
    return text;
}

// The video INPUT extensions as --help lists them after "Video: an INPUT
// named ", wrapped before the 79th column.
std::string VideoInputExtensionLines()
{
    // 22 columns: sizeof counts the closing zero byte too, hence the - 1. The same words stand
    // before the list in RenderUsage and have to stay equal to these for the lines to wrap in the
    // right place.
    constexpr std::size_t kStart = sizeof "Video: an INPUT named " - 1;
    constexpr std::size_t kWidth = 78;
    const std::string list = ExtensionList(kVideoInputExtensions, "or");
    std::string text;
    std::size_t column = kStart;
    for (std::size_t at = 0; at < list.size();) {
        // The last word has no space after it; find then returns npos, and min turns that into the
        // end of the list. at becomes one more than the size, which ends the loop.
        const std::size_t space = std::min(list.find(' ', at), list.size());
        const std::string word = list.substr(at, space - at);
        if (!text.empty()) {
            // The 1 is the space before the word. From column 72 a word of 5 characters ends at 78
            // and fits; one of 6 starts a new line at column 0.
            const bool fits = column + 1 + word.size() <= kWidth;
            text += fits ? " " : "\n";
            column = fits ? column + 1 : 0;
        }
        text += word;
        column += word.size();
        at = space + 1;
    }
    return text;
}

ParsedCommandLine Mistake(std::string message)
{
    // Starts from a fresh result, so options stored before the mistake was met are not handed back
    // with the error.
    ParsedCommandLine parsed;
    parsed.action = ParsedCommandLine::Action::Error;
    parsed.error = std::move(message) + " (see zentriscal-render --help)";
    return parsed;
}

// Mistakes in how the options choose the render (the kaleidoscope, the fill
// or the tile) and its size, or an empty text.
std::string RenderKindMistake(const RenderOptions& options)
{
    if (options.fill && options.tile)
        return "--fill and --tile are two different renders; choose one";
    // A fillWidth of 0 means that --size was not given; ParseSize refuses 0, so the user cannot
    // ask for it. The same width serves the fill and the tile. tileCell below works the same way,
    // as --cell refuses anything under kSmallestTileCell.
    if (options.fillWidth != 0 && !options.fill && !options.tile)
        return "--size goes with --fill or --tile; the kaleidoscope has the source's size";
    if (options.tileCell != 0 && !options.tile)
        return "--cell goes with --tile";
    if (options.tilePeriod && !options.tile)
        return "--period goes with --tile";
    // Checked here and not when --facets is read, because --tile may come after it on the command
    // line. The kaleidoscope and the fill accept every count that --facets takes.
    if (options.tile && !IsTileFacetCount(options.facets))
        return "a tile needs 6, 8 or 12 facets";
    if (options.tilePeriod && options.fillWidth != 0)
        return "--size goes with the tile, not --period: the period cell has its own size";
    return {};
}

} // namespace

// Needs options.videoInput set beforehand: without it OutputKindOf takes "-" or "out.mp4" for a
// picture, and the last check here would refuse a good OUTPUT. Returns the first mistake found, or
// an empty text.
std::string VideoInputMistake(const RenderOptions& options)
{
    if (options.frames > 0)
        return "--frames goes with a still picture; a video INPUT keeps its own frames";
    if (options.framesPerSecondGiven)
        return "--fps goes with a still picture's --frames; a video INPUT keeps its frame rate";
    if (!options.format.empty())
        return "--format goes with one picture; a video on standard output is a YUV4MPEG2 stream";
    if (std::string mistake = RenderKindMistake(options); !mistake.empty())
        return mistake;
    // A video INPUT with a numbered name such as "k%04d.png" ends up here as well, since
    // OutputKindOf allows numbered files only with --frames.
    if (OutputKindOf(options) == OutputKind::Picture)
        return "a video INPUT needs a video OUTPUT: a " + ExtensionList(VideoFileExtensions(), "")
            + " or .y4m file, or - (a YUV4MPEG2 stream on standard output)";
    return {};
}

namespace {

// Mistakes in how the options and OUTPUT go together, or an empty text.
std::string CombinationMistake(const RenderOptions& options, bool turnsGiven)
{
    // A video takes its own path: the checks below would refuse --turns and --apex-to without
    // --frames, yet over a video's frames both are allowed.
    if (options.videoInput)
        return VideoInputMistake(options);
    // A single picture has no frames to move over, so options that animate are refused here, not
    // silently ignored.
    if (options.frames == 0) {
        if (turnsGiven)
            return "--turns goes with --frames";
        if (options.moveApex)
            return "--apex-to goes with --frames";
    }
    if (std::string mistake = RenderKindMistake(options); !mistake.empty())
        return mistake;
    const OutputKind kind = OutputKindOf(options);
    // This check comes before the next one, which can then take it that a given --format goes with
    // OUTPUT "-".
    if (!options.format.empty() && options.output != "-")
        return "--format goes with OUTPUT '-'; a file's extension names its format";
    if (!options.format.empty() && options.frames > 0)
        return "--format goes with one picture; frames on standard output are a YUV4MPEG2 stream";
    // framesPerSecondGiven tells a typed "--fps 30" from the default, so that it is refused too
    // where no frame rate is written. Without --frames a name such as "out.mp4" counts as a
    // picture and ends here, while "out.y4m" is a stream and passes.
    if (options.framesPerSecondGiven && kind != OutputKind::Stream && kind != OutputKind::VideoFile)
        return "--fps goes with a YUV4MPEG2 stream (OUTPUT - or a .y4m file) or with --frames "
               "and a video file ("
            + ExtensionList(VideoFileExtensions(), "or") + ")";
    // With --frames, Picture is what OutputKindOf returns when no kind that holds frames matched.
    // The two messages tell a broken pattern, such as "k%d_%d.png" with two fields, from a name
    // with no field at all, such as "out.png".
    if (options.frames > 0 && kind == OutputKind::Picture) {
        if (LooksLikeFramePattern(options.output))
            return "OUTPUT '" + options.output
                + "' may hold one frame number field (%d, %05d, ...) and no other % field "
                  "(%% for a %)";
        return "--frames needs an OUTPUT that holds frames: a name with a frame number field "
               "(frames/k%04d.bmp), a video file ("
            + ExtensionList(VideoFileExtensions(), "")
            + "), a .y4m file or - "
              "(a YUV4MPEG2 stream on standard output)";
    }
    return {};
}

// What a run of the parser has found so far.
struct ParseState
{
    // Refers to the options inside the result being built, so each store function writes straight
    // into what the parser returns.
    RenderOptions& options;
    // Kept apart from the value, since a turns equal to its default does not show whether --turns
    // was typed. The parser needs to know: --turns without --frames is a mistake, and a video's
    // default differs.
    bool turnsGiven = false;
};

// One option of the command line: its name, the name of its value in the
// usage text (nullptr for a switch), its help text (one entry a line), the
// part of the usage it is listed in, and how its value is checked and stored.
// Store returns the mistake in one line, or an empty text.
struct OptionSpec
{
    enum class Group { Render, Animation };
    const char* name;
    const char* valueName;
    std::vector<std::string> help;
    Group group;
    // A plain function pointer, so the lambdas in the table cannot capture; whatever they need
    // comes through state. Null marks an option that the main loop does not accept, which holds
    // for --help and --version.
    std::string (*store)(const std::string& value, ParseState& state);
};

std::string Refusal(const std::string& expected, const std::string& value)
{
    return expected + ", not '" + value + "'";
}

// Every option zentriscal-render takes, in the order its usage lists them.
// Parsing, "does it take a value" and the usage text all come from here.
const std::vector<OptionSpec>& Options()
{
    using Group = OptionSpec::Group;
    // Built at the first call and kept until the program ends, so the pointers that FindOption
    // returns into it stay valid. Being const, it can be read by several threads at once.
    static const std::vector<OptionSpec> options = {
        { "--facets", "N",
            { "number of facets: " + FacetCountList() + " (default "
                + std::to_string(kDefaultFacetCount) + ")" },
            Group::Render,
            [](const std::string& value, ParseState& state) -> std::string {
                // ParseInt refuses text that is no number, and IsFacetCount then decides which
                // numbers will do. FacetCountList names the choices both in the help above and in
                // the refusal.
                const std::optional<int> facets = ParseInt(value);
                if (!facets || !IsFacetCount(*facets))
                    return Refusal("--facets takes " + FacetCountList(), value);
                state.options.facets = *facets;
                return {};
            } },
        { "--apex", "X,Y", { "the wedge's apex in source pixels (default 0,0)" }, Group::Render,
            [](const std::string& value, ParseState& state) -> std::string {
                if (!ParsePoint(value, state.options.apexX, state.options.apexY))
                    return Refusal("--apex takes two numbers X,Y", value);
                return {};
            } },
        { "--rotation", "R", { "direction of the wedge's base edge in radians (default 0)" },
            Group::Render,
            [](const std::string& value, ParseState& state) -> std::string {
                const std::optional<float> turn = ParseFloat(value);
                if (!turn)
                    return Refusal("--rotation takes a number of radians", value);
                state.options.rotation = *turn;
                return {};
            } },
        { "--fill", nullptr,
            { "a seamless fill instead: every pixel painted, the source",
                "smoothed and mirrored at its edges, no black corners" },
            Group::Render,
            [](const std::string&, ParseState& state) -> std::string {
                state.options.fill = true;
                return {};
            } },
        { "--tile", nullptr,
            { "a tile instead: the wedge's triangle of three mirrors",
                "reflected over the whole picture (6, 8 or 12 facets)" },
            Group::Render,
            [](const std::string&, ParseState& state) -> std::string {
                state.options.tile = true;
                return {};
            } },
        { "--cell", "L",
            { "the tile's side along the base edge in source pixels, from 4",
                "to the picture's longer side (default a quarter of its", "shorter side)" },
            Group::Render,
            [](const std::string& value, ParseState& state) -> std::string {
                const std::optional<int> cell = ParseInt(value);
                // Only the lower bound can be checked now. The upper one depends on the picture,
                // which has not been read yet, and is left to CellMistake.
                if (!cell || *cell < kSmallestTileCell)
                    return Refusal("--cell takes a whole number from "
                            + std::to_string(kSmallestTileCell) + " to the picture's longer side",
                        value);
                state.options.tileCell = *cell;
                return {};
            } },
        { "--period", nullptr,
            { "write the tile's period cell: the smallest rectangle that",
                "repeats, from the apex, scaled to whole pixels" },
            Group::Render,
            [](const std::string&, ParseState& state) -> std::string {
                state.options.tilePeriod = true;
                return {};
            } },
        { "--size", "WxH", { "size of the fill or the tile in pixels (default the source's)" },
            Group::Render,
            [](const std::string& value, ParseState& state) -> std::string {
                // ParseSize stores the width and height itself, and only if the whole text is
                // good. That --size needs --fill or --tile is checked later, so the options may
                // come in either order.
                if (!ParseSize(value, state.options.fillWidth, state.options.fillHeight))
                    return Refusal("--size takes WIDTHxHEIGHT in pixels, such as 1920x1080, of at "
                                   "most 268435456 pixels in all",
                        value);
                return {};
            } },
        { "--smooth", nullptr,
            { "smooth edges: each pixel the mean of 4 x 4 points spread",
                "over it, each read between the source's pixels, averaged",
                "in linear light; the same places as without it, for the",
                "kaleidoscope, --fill, --tile, --frames and videos alike" },
            Group::Render,
            [](const std::string&, ParseState& state) -> std::string {
                state.options.smooth = true;
                return {};
            } },
        { "--threads", "N",
            { "render on N threads, 1 to " + std::to_string(kMaxThreads)
                    + " (default one for each core);",
                "the picture is the same for any N" },
            Group::Render,
            [](const std::string& value, ParseState& state) -> std::string {
                const std::optional<int> threads = ParseIntBetween(value, 1, kMaxThreads);
                if (!threads)
                    return Refusal(
                        "--threads takes a whole number from 1 to " + std::to_string(kMaxThreads),
                        value);
                state.options.threads = *threads;
                return {};
            } },
        { "--format", "F",
            { "format of standard output (OUTPUT -): bmp, png, jpg, webp",
                "or tiff (default bmp)" },
            Group::Render,
            [](const std::string& value, ParseState& state) -> std::string {
                // Matched exactly, so "PNG" and "jpeg" are refused even though a file name may end
                // in .jpeg. The value stays empty when the option is not given, which SavePicture
                // takes as bmp.
                if (value != "bmp" && value != "png" && value != "jpg" && value != "webp"
                    && value != "tiff")
                    return Refusal("--format takes bmp, png, jpg, webp or tiff", value);
                state.options.format = value;
                return {};
            } },
        { "--lossless", nullptr, { "write a .webp picture lossless (default lossy, quality 92)" },
            Group::Render,
            [](const std::string&, ParseState& state) -> std::string {
                state.options.webpLossless = true;
                return {};
            } },
        { "--quiet", nullptr, { "no progress bar" }, Group::Render,
            [](const std::string&, ParseState& state) -> std::string {
                state.options.quiet = true;
                return {};
            } },
        // --help and --version are answered before any other option is read.
        { "--help", nullptr, { "show this text and exit" }, Group::Render, nullptr },
        { "--version", nullptr, { "show the version and exit" }, Group::Render, nullptr },
        { "--frames", "N",
            { "render N frames (1 to " + std::to_string(kMaxFrames)
                    + "); frame k (from 0) turns the",
                "wedge to R + 2 pi T k / N, worked out in double precision",
                "and stored as a float like --rotation" },
            Group::Animation,
            [](const std::string& value, ParseState& state) -> std::string {
                const std::optional<int> frames = ParseIntBetween(value, 1, kMaxFrames);
                if (!frames)
                    return Refusal(
                        "--frames takes a whole number from 1 to " + std::to_string(kMaxFrames),
                        value);
                state.options.frames = *frames;
                return {};
            } },
        { "--turns", "T",
            { "full turns of the wedge over the N frames (default 1;",
                "over a video's frames, default 0)" },
            Group::Animation,
            [](const std::string& value, ParseState& state) -> std::string {
                const std::optional<double> turns = ParseNumber<double>(value);
                // Fractions and negative numbers are accepted: 0.5 and -1000 pass, 1000.5 does
                // not. ParseNumber has already refused "nan", which would slip through this
                // comparison because it is false for it.
                if (!turns || std::fabs(*turns) > kMaxTurns)
                    return Refusal("--turns takes a number of full turns from -"
                            + std::to_string(kMaxTurns) + " to " + std::to_string(kMaxTurns),
                        value);
                state.options.turns = *turns;
                state.turnsGiven = true;
                return {};
            } },
        { "--apex-to", "X,Y",
            { "move the apex in a straight line from --apex (frame 0)", "to X,Y (frame N-1)" },
            Group::Animation,
            [](const std::string& value, ParseState& state) -> std::string {
                if (!ParsePoint(value, state.options.apexToX, state.options.apexToY))
                    return Refusal("--apex-to takes two numbers X,Y", value);
                // The flag is needed because 0,0 is a point like any other and cannot stand for
                // "not given".
                state.options.moveApex = true;
                return {};
            } },
        { "--fps", "F",
            { "frames a second of a stream or a video file, 1 to 1000", "(default 30)" },
            Group::Animation,
            [](const std::string& value, ParseState& state) -> std::string {
                const std::optional<int> fps = ParseIntBetween(value, 1, 1000);
                if (!fps)
                    return Refusal("--fps takes a whole number from 1 to 1000", value);
                state.options.framesPerSecond = *fps;
                state.options.framesPerSecondGiven = true;
                return {};
            } },
    };
    return options;
}

const OptionSpec* FindOption(const std::string& name)
{
    // The whole name has to match, capitals included: a shortened "--facet" is unknown. The table
    // is short, so it is searched from the start each time.
    for (const OptionSpec& option : Options())
        if (name == option.name)
            return &option;
    return nullptr;
}

// The usage lines of one group's options: the name and its value in a
// column of 16 characters, the help text beside it.
std::string OptionLines(OptionSpec::Group group)
{
    constexpr std::size_t kColumn = 16;
    std::string lines;
    for (const OptionSpec& option : Options()) {
        if (option.group != group)
            continue;
        std::string head = option.name;
        if (option.valueName)
            head += std::string(" ") + option.valueName;
        // Pads the head to 16 characters and leaves at least one space after it: "--rotation R" is
        // 12 long and gets 4 spaces, while a head of 16 or more would get one and push its help
        // text to the right.
        head.resize(std::max(kColumn, head.size() + 1), ' ');
        // The head stands on the first help line only; further lines get 16 blanks, so with the
        // two leading spaces the text begins after 18 columns on each.
        for (std::size_t i = 0; i < option.help.size(); ++i)
            lines += "  " + (i == 0 ? head : std::string(kColumn, ' ')) + option.help[i] + "\n";
    }
    return lines;
}

} // namespace

ParsedCommandLine ParseRenderCommandLine(const std::vector<std::string>& arguments)
{
    // --help and --version answer whatever else is given.
    for (const std::string& argument : arguments) {
        // After "--" the arguments are operands, so a file may be called "--help". Before it, the
        // word is answered even where it stands as another option's value.
        if (argument == "--")
            break;
        if (argument == "--help" || argument == "--version") {
            ParsedCommandLine parsed;
            parsed.action = argument == "--help" ? ParsedCommandLine::Action::Help
                                                 : ParsedCommandLine::Action::Version;
            return parsed;
        }
    }

    ParsedCommandLine parsed;
    // state holds a reference into parsed, which therefore has to be declared first and stay in
    // place while the loop runs.
    ParseState state { parsed.options };
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" is shorter than 2 characters and so counts as an operand, the name of a
        // standard stream. An empty argument is an operand as well, and anything else that begins
        // with "-" is taken for an option.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = argument;
        std::optional<std::string> value;
        // Cut at the first "=", so a value may hold more of them. "--facets=8" gives "8";
        // "--facets=" gives an empty value, which counts as given and is left for the option's own
        // check to refuse.
        if (const auto equals = argument.find('='); equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        const OptionSpec* option = FindOption(name);
        // Besides unknown names this refuses a switch with a value, such as "--fill=1". The test
        // for a null store catches "--help=1", which the exact comparison further up lets through;
        // calling its store would crash.
        if (!option || !option->store || (!option->valueName && value))
            return Mistake("unknown option '" + argument + "'");
        if (option->valueName && !value) {
            if (i + 1 == arguments.size())
                return Mistake("option '" + name + "' needs a value");
            // Takes the next argument whatever it looks like, and steps past it. That lets a value
            // begin with a minus sign, as in "--apex -5,3", which would otherwise be read as an
            // option.
            value = arguments[++i];
        }
        // Store functions run in the order typed, so an option given twice keeps its last value.
        // The first mistake ends the parsing.
        if (const std::string mistake = option->store(value.value_or(""), state); !mistake.empty())
            return Mistake(mistake);
    }

    if (operands.size() < 2)
        return Mistake(operands.empty() ? "missing INPUT and OUTPUT" : "missing OUTPUT");
    if (operands.size() > 2)
        return Mistake("extra operand '" + operands[2] + "'");
    RenderOptions& options = parsed.options;
    options.input = operands[0];
    options.output = operands[1];
    // Set before CombinationMistake runs, because both the choice of rules there and OutputKindOf
    // depend on it.
    options.videoInput = IsVideoFileName(options.input);
    if (const std::string mistake = CombinationMistake(options, state.turnsGiven); !mistake.empty())
        return Mistake(mistake);
    // A video's wedge turns only when asked to.
    if (options.videoInput && !state.turnsGiven)
        options.turns = 0;
    parsed.action = ParsedCommandLine::Action::Render;
    return parsed;
}

// The order of the tests decides names that fit more than one kind. A .y4m name is a stream with
// or without frames; "-" is a stream only for frames and otherwise a picture. With --frames,
// "k%d.gif" becomes numbered files because the pattern is tried before the extension, while
// "out.gif" is a video file. What matches nothing is a picture, so callers have to check whether
// that suits the options.
OutputKind OutputKindOf(const RenderOptions& options)
{
    const bool frames = options.frames > 0 || options.videoInput;
    if (EndsWithY4m(options.output) || (frames && options.output == "-"))
        return OutputKind::Stream;
    // Parse gives nothing for a name with two fields or another conversion, so such a name falls
    // through to the tests below.
    if (options.frames > 0 && FrameNamePattern::Parse(options.output))
        return OutputKind::NumberedFiles;
    // The extension is tested for being empty before substr(1) drops its dot, since substr throws
    // when asked to start beyond the end of an empty string.
    if (const std::string extension = LowerExtension(options.output);
        frames && !extension.empty() && FindVideoFileFormat(extension.substr(1)))
        return OutputKind::VideoFile;
    return OutputKind::Picture;
}

// The second half of the check of --cell, for a caller that knows the size. For 640 x 480 a cell
// of 640 passes and 641 is refused. A tileCell of 0, meaning no --cell, is never above the longer
// side and passes too.
std::string CellMistake(const RenderOptions& options, int width, int height)
{
    const int longer = std::max(width, height);
    if (!options.tile || options.tileCell <= longer)
        return {};
    // For a picture this small no value of --cell would do, and the message below would name a
    // range whose end lies before its start.
    if (longer < kSmallestTileCell)
        return "--cell needs a picture of at least " + std::to_string(kSmallestTileCell)
            + " pixels on its longer side; this one is " + std::to_string(width) + " x "
            + std::to_string(height);
    return Refusal("--cell takes a whole number from " + std::to_string(kSmallestTileCell) + " to "
            + std::to_string(longer) + ", the picture's longer side",
        std::to_string(options.tileCell));
}

bool IsVideoFileName(const std::string& name)
{
    // Judged by the name alone, in any mix of capitals; the file is not opened. The table holds
    // extensions without the dot, so one is put in front, and a name with no extension cannot
    // match.
    const std::string extension = LowerExtension(name);
    return std::any_of(std::begin(kVideoInputExtensions), std::end(kVideoInputExtensions),
        [&](const char* video) { return extension == std::string(".") + video; });
}

std::vector<std::string> RenderOptionNames()
{
    std::vector<std::string> names;
    names.reserve(Options().size());
    // In the table's order, with --help and --version among them.
    for (const OptionSpec& option : Options())
        names.emplace_back(option.name);
    return names;
}

bool RenderOptionTakesValue(const std::string& name)
{
    const OptionSpec* option = FindOption(name);
    // False for an unknown name as well as for a switch, so the answer alone does not tell whether
    // the option exists.
    return option && option->valueName;
}

std::string RenderUsage()
{
    // The option lists and the video extensions come from the tables that the parser uses and
    // follow them by themselves; the rest, such as the picture extensions and the qualities, is
    // plain text to be kept in step by hand. The text holds bare "%" signs ("%04d", "%%"), so it
    // has to be printed as it is and not passed as a printf format.
    return "Usage: zentriscal-render [OPTION]... INPUT OUTPUT\n"
           "Renders the kaleidoscope of the picture INPUT into the picture file OUTPUT,\n"
           "pixel for pixel as the Kaleidoscope command paints it, at the source's size\n"
           "(with --smooth, with smooth edges in the same places).\n"
           "\n"
           "INPUT may be any picture file that the installed image plug-ins read (BMP,\n"
           "PNG, JPEG, WebP, TIFF, GIF, ...). OUTPUT's extension names its format: .bmp,\n"
           ".png, .jpg or .jpeg (quality 92), .webp (quality 92), .tif or .tiff; a name\n"
           "without an extension is written as BMP. An INPUT of - reads standard input\n"
           "(its format is found from its bytes); an OUTPUT of - writes standard output.\n"
           "\n"
        + OptionLines(OptionSpec::Group::Render)
        + "\n"
          "Example, in a pipe:\n"
          "  zentriscal-render --facets 8 - - < photo.png > kaleidoscope.bmp\n"
          "\n"
          "Animation:\n"
        + OptionLines(OptionSpec::Group::Animation)
        + "With --frames, OUTPUT is one of:\n"
          "  a name with a frame number field, such as frames/k%04d.bmp: a file a frame\n"
          "      (numbered from 0; %d, %5d or %05d, and %% for a %)\n"
          "  a video file: "
        + WrittenVideoDescriptions()
        + "\n"
          "      at the size it is given: the picture's own, or --size with --fill or\n"
          "      --tile (MP4 and WebM are not scaled down; players may refuse sizes\n"
          "      beyond 1920 x 1080)\n"
          "  a name ending in .y4m, or - for standard output: one YUV4MPEG2 video stream\n"
          "      (4:2:0, BT.601 limited range) that ffmpeg reads, for example\n"
          "      zentriscal-render --frames 240 photo.bmp - | ffmpeg -i - spin.mkv\n"
          "A .y4m OUTPUT without --frames holds the one picture as a stream of one frame;\n"
          "a .webp OUTPUT without --frames is one picture.\n"
          "Ctrl+C stops between two frames: the frames written so far stay whole; a\n"
          "video file stopped or failed is not written at all.\n"
          "\n"
          "Video: an INPUT named "
        + VideoInputExtensionLines()
        + " is a video: every frame is painted as the kaleidoscope (or the\n"
          "fill, or the tile) of that frame, into an OUTPUT that is a video file or a\n"
          "YUV4MPEG2 stream as above, at the video's frame rate, with its audio copied\n"
          "where the OUTPUT's format holds it. --turns and --apex-to animate the wedge\n"
          "over the video's frames as over --frames N; a video that does not tell its\n"
          "number of frames keeps the wedge of --apex and --rotation. An INPUT of -\n"
          "whose bytes begin \"YUV4MPEG2\" is such a video stream (it does not tell\n"
          "its length).\n"
          "  zentriscal-render --apex 640,360 --turns 1 in.mp4 out.mp4\n"
          "\n"
          "Tile: --tile paints the kaleidoscope of three mirrors that tiles the plane.\n"
          "Its triangle has its corner A at --apex, its side AB of --cell L pixels along\n"
          "the wedge's base edge (--rotation) and its side AC along the wedge's far edge:\n"
          "equilateral for 6 facets, a right angle at B for 8 and 12. The triangle is\n"
          "reflected in its sides over the whole picture (--size, default the source's),\n"
          "A in the middle and AB along +x; the triangle itself copies the source's\n"
          "pixels unchanged. --period writes the smallest rectangle that repeats, from\n"
          "A: 3L x 1.732L (6 facets), 2L x 2L (8) or 2L x 3.464L (12), rounded to whole\n"
          "pixels with the pattern scaled to fill it, so that it repeats without a seam.\n"
          "--frames, --turns, --apex-to and a video INPUT turn and move the tile too.\n"
          "  zentriscal-render --tile --facets 12 --apex 320,240 --cell 80 in.jpg out.png\n"
          "\n"
          "Exit status: 0 done, 1 the picture or video could not be read, rendered or\n"
          "written, "
          "2 a mistake on the command line, 128 + the signal's number when\n"
          "stopped (130 for Ctrl+C).\n";
}

} // namespace zentriscal::tools
