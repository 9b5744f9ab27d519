// zentriscal-render's command line: every option its usage lists is taken,
// and nothing else is.

#include "tools/render_options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace zentriscal::test {
namespace {

using tools::ParsedCommandLine;
using tools::ParseRenderCommandLine;

// A command line that uses the option well: a good value and the options it
// goes with.
const std::map<std::string, std::vector<std::string>> kGoodUses = {
    { "--facets", { "--facets", "8", "in.bmp", "out.bmp" } },
    { "--apex", { "--apex", "3,4", "in.bmp", "out.bmp" } },
    { "--rotation", { "--rotation", "0.5", "in.bmp", "out.bmp" } },
    { "--fill", { "--fill", "in.bmp", "out.bmp" } },
    { "--tile", { "--tile", "--facets", "6", "in.bmp", "out.bmp" } },
    { "--cell", { "--tile", "--facets", "8", "--cell", "40", "in.bmp", "out.bmp" } },
    { "--period", { "--tile", "--facets", "12", "--period", "in.bmp", "out.bmp" } },
    { "--size", { "--fill", "--size", "20x10", "in.bmp", "out.bmp" } },
    { "--smooth", { "--smooth", "in.bmp", "out.bmp" } },
    { "--threads", { "--threads", "2", "in.bmp", "out.bmp" } },
    { "--format", { "--format", "png", "in.bmp", "-" } },
    { "--lossless", { "--lossless", "in.bmp", "out.webp" } },
    { "--quiet", { "--quiet", "in.bmp", "out.bmp" } },
    { "--help", { "--help" } },
    { "--version", { "--version" } },
    { "--frames", { "--frames", "3", "in.bmp", "out.y4m" } },
    { "--turns", { "--frames", "3", "--turns", "2", "in.bmp", "out.y4m" } },
    { "--apex-to", { "--frames", "3", "--apex-to", "5,6", "in.bmp", "out.y4m" } },
    { "--fps", { "--fps", "25", "--frames", "3", "in.bmp", "out.y4m" } },
};

// Equal sizes plus a lookup of each name mean that the table above and the parser's own list hold
// the same options. A new option therefore needs an entry in kGoodUses as well as a row in the
// usage text.
TEST(RenderOptions, EveryOptionTheUsageListsIsTaken)
{
    const std::string usage = tools::RenderUsage();
    const std::vector<std::string> names = tools::RenderOptionNames();
    ASSERT_EQ(names.size(), kGoodUses.size());
    for (const std::string& name : names) {
        // The line break, two spaces and the space after the name tie the match to the start of a
        // usage row. Without the last space, the row of --apex-to would also pass for --apex.
        EXPECT_NE(usage.find("\n  " + name + " "), std::string::npos) << name;
        const auto use = kGoodUses.find(name);
        // Must stop the test here, since use->second below would otherwise read through the end
        // iterator.
        ASSERT_NE(use, kGoodUses.end()) << name << " has no example here";
        const ParsedCommandLine parsed = ParseRenderCommandLine(use->second);
        // Only Error is ruled out, because --help and --version stand alone in the table, with no
        // INPUT or OUTPUT to render.
        EXPECT_NE(parsed.action, ParsedCommandLine::Action::Error) << name << ": " << parsed.error;
    }
}

TEST(RenderOptions, AValueMayFollowAsTheNextArgumentOrAfterAnEqualsSign)
{
    // Both vectors are spelled out because the loop deduces its element type from the list, which
    // bare nested braces would not allow.
    for (const std::vector<std::string>& arguments :
        { std::vector<std::string> { "--facets", "8", "a", "b" },
            std::vector<std::string> { "--facets=8", "a", "b" } }) {
        const ParsedCommandLine parsed = ParseRenderCommandLine(arguments);
        ASSERT_EQ(parsed.action, ParsedCommandLine::Action::Render) << parsed.error;
        EXPECT_EQ(parsed.options.facets, 8);
        EXPECT_TRUE(tools::RenderOptionTakesValue("--facets"));
        EXPECT_FALSE(tools::RenderOptionTakesValue("--quiet"));
    }
}

// Shortened names such as --thread and --facet do not stand for the longer option, and an option
// that takes no value is refused when one is joined to it by an equals sign. The message quotes
// the argument whole, so --quiet=1 appears with its =1.
TEST(RenderOptions, AnOptionTheUsageDoesNotListIsAnUnknownOption)
{
    for (const char* option : { "--bogus", "--thread", "--facet", "--quiet=1", "--fill=yes",
             "--help=me", "-t", "--threads-" }) {
        // The "2" gives a shortened --thread a value it could have used, so the refusal comes from
        // the name alone. For --quiet=1 it leaves three plain arguments, and the error expected is
        // still the one about the option.
        const ParsedCommandLine parsed
            = ParseRenderCommandLine({ option, "2", "in.bmp", "out.bmp" });
        ASSERT_EQ(parsed.action, ParsedCommandLine::Action::Error) << option;
        EXPECT_EQ(parsed.error,
            std::string("unknown option '") + option + "' (see zentriscal-render --help)");
    }
}

// The two texts are written out here in full, so a change to the engine's facet counts means
// changing these literals by hand too. The loop at the end goes the other way, from the engine's
// table to the parser.
TEST(RenderOptions, TheFacetCountsOfTheMessageAndTheUsageAreTheEngines)
{
    const ParsedCommandLine parsed = ParseRenderCommandLine({ "--facets", "7", "a", "b" });
    EXPECT_EQ(parsed.error,
        "--facets takes 6, 8, 10, 12, 14, 16, 18 or 20, not '7' (see zentriscal-render --help)");
    // The whole row is compared, spacing and default included, so realigning the usage columns
    // also fails here.
    EXPECT_NE(
        tools::RenderUsage().find(
            "  --facets N      number of facets: 6, 8, 10, 12, 14, 16, 18 or 20 (default 14)\n"),
        std::string::npos);
    for (const int count : kFacetCounts) {
        const ParsedCommandLine chosen
            = ParseRenderCommandLine({ "--facets", std::to_string(count), "a", "b" });
        EXPECT_EQ(chosen.options.facets, count);
    }
}

// OUTPUT's kind comes from its name and whether there are frames: a video
// INPUT or --frames; without them .webp is one picture and .gif no format.
TEST(RenderOptions, OutputKindFollowsTheNameAndWhetherThereAreFrames)
{
    using tools::OutputKind;
    struct Case
    {
        std::vector<std::string> arguments;
        OutputKind kind;
    };
    // The same name changes kind with its surroundings: out.webp is a Picture, with --frames 3 it
    // is a VideoFile, and k%03d.webp is NumberedFiles because the number field outweighs the
    // extension. Extensions match in either case, as out.WebP and in.MP4 show. A .gif without
    // frames still parses as a Picture, so its lack of a format is no mistake of the command line.
    const std::vector<Case> cases = {
        { { "in.png", "out.webp" }, OutputKind::Picture },
        { { "in.png", "out.gif" }, OutputKind::Picture },
        { { "in.png", "out.y4m" }, OutputKind::Stream },
        { { "--frames", "3", "in.png", "out.WebP" }, OutputKind::VideoFile },
        { { "--frames", "3", "in.png", "out.gif" }, OutputKind::VideoFile },
        { { "--frames", "3", "--fps", "12", "in.png", "out.mp4" }, OutputKind::VideoFile },
        { { "--frames", "3", "in.png", "out.webm" }, OutputKind::VideoFile },
        { { "--frames", "3", "in.png", "-" }, OutputKind::Stream },
        { { "--frames", "3", "in.png", "k%03d.webp" }, OutputKind::NumberedFiles },
        { { "in.MP4", "out.gif" }, OutputKind::VideoFile },
        { { "--turns", "2", "--apex-to", "1,2", "in.mkv", "out.mp4" }, OutputKind::VideoFile },
        { { "in.y4m", "-" }, OutputKind::Stream },
        { { "in.mov", "out.y4m" }, OutputKind::Stream },
    };
    for (const Case& use : cases) {
        const ParsedCommandLine parsed = ParseRenderCommandLine(use.arguments);
        // Stops at the first refused line, as the kind of options from a failed parse would say
        // nothing.
        ASSERT_EQ(parsed.action, ParsedCommandLine::Action::Render)
            << use.arguments.back() << ": " << parsed.error;
        EXPECT_EQ(tools::OutputKindOf(parsed.options), use.kind) << use.arguments.back();
    }
}

// Whether INPUT is a video is judged from its name, so these mistakes are told from the command
// line alone; the files named here need not exist.
TEST(RenderOptions, AVideoInputKeepsItsOwnFramesRateAndNeedsAVideoOutput)
{
    struct Case
    {
        std::vector<std::string> arguments;
        std::string error;
    };
    // The last row is the only one with a still INPUT: there --fps fails for want of --frames,
    // while in the second row it fails because the video brings its own rate.
    const std::vector<Case> cases = {
        { { "--frames", "3", "in.mp4", "out.mp4" },
            "--frames goes with a still picture; a video INPUT keeps its own frames" },
        { { "--fps", "3", "in.mp4", "out.mp4" },
            "--fps goes with a still picture's --frames; a video INPUT keeps its frame rate" },
        { { "in.webm", "out.png" },
            "a video INPUT needs a video OUTPUT: a .mp4, .webm, .gif, .webp or .y4m file, or - "
            "(a YUV4MPEG2 stream on standard output)" },
        { { "--format", "png", "in.mp4", "-" },
            "--format goes with one picture; a video on standard output is a YUV4MPEG2 stream" },
        { { "--fps", "3", "in.png", "out.mp4" },
            "--fps goes with a YUV4MPEG2 stream (OUTPUT - or a .y4m file) or with --frames and a "
            "video file (.mp4, .webm, .gif or .webp)" },
    };
    for (const Case& use : cases)
        EXPECT_EQ(ParseRenderCommandLine(use.arguments).error,
            use.error + " (see zentriscal-render --help)");
    // A video's wedge stays still without --turns; a still picture's
    // --frames turn it once.
    EXPECT_EQ(ParseRenderCommandLine({ "in.mp4", "out.mp4" }).options.turns, 0);
    // An explicit --turns replaces the video's default of 0, so the default has to depend on the
    // kind of INPUT and cannot be one fixed number.
    EXPECT_EQ(ParseRenderCommandLine({ "--turns", "2", "in.mp4", "out.mp4" }).options.turns, 2);
    EXPECT_EQ(ParseRenderCommandLine({ "--frames", "2", "in.png", "out.mp4" }).options.turns, 1);
    // Only the extension of the last path part counts, in either case: the dot in the folder b.c
    // does no harm, and the folder a.mp4 does not make clip a video. A .gif is a video OUTPUT when
    // there are frames, but not a video by this function.
    EXPECT_TRUE(tools::IsVideoFileName("a/b.c/clip.MoV"));
    EXPECT_FALSE(tools::IsVideoFileName("clip.gif"));
    EXPECT_FALSE(tools::IsVideoFileName("a.mp4/clip"));
}

// The tile's options: what they store, and the mistakes of their use, each
// told in one line.
TEST(RenderOptions, TheTileTakesSixEightOrTwelveFacetsACellAndItsPeriod)
{
    ParsedCommandLine parsed = ParseRenderCommandLine(
        { "--tile", "--facets", "12", "--cell", "33", "--period", "in.png", "out.png" });
    ASSERT_EQ(parsed.action, ParsedCommandLine::Action::Render) << parsed.error;
    EXPECT_TRUE(parsed.options.tile);
    EXPECT_EQ(parsed.options.tileCell, 33);
    EXPECT_TRUE(parsed.options.tilePeriod);
    // The second line leaves out --cell and gives --size, which the tile shares with the fill:
    // 64x48 lands in fillWidth and fillHeight.
    parsed = ParseRenderCommandLine({ "--tile", "--facets=8", "--size", "64x48", "--frames", "3",
        "--turns", "0.5", "--apex-to", "1,2", "in.png", "k%d.png" });
    ASSERT_EQ(parsed.action, ParsedCommandLine::Action::Render) << parsed.error;
    // 0 stands for no --cell given. It cannot be mistaken for a chosen cell, since the option's
    // range starts at 4.
    EXPECT_EQ(parsed.options.tileCell, 0);
    EXPECT_EQ(parsed.options.fillWidth, 64);
    EXPECT_EQ(parsed.options.frames, 3);
    EXPECT_EQ(
        ParseRenderCommandLine({ "--tile", "--facets", "6", "--turns", "1", "in.mp4", "out.mp4" })
            .action,
        ParsedCommandLine::Action::Render);

    struct Case
    {
        std::vector<std::string> arguments;
        std::string error;
    };
    // The first row fails because --facets defaults to 14, which is not 6, 8 or 12. In the third
    // row --facets comes before --tile and the message is the same, so the order of the options
    // makes no difference. The range in the --cell messages names the longer side in words, since
    // no picture has been read at this point.
    const std::vector<Case> cases = {
        { { "--tile", "in.png", "out.png" }, "a tile needs 6, 8 or 12 facets" },
        { { "--tile", "--facets", "10", "in.png", "out.png" }, "a tile needs 6, 8 or 12 facets" },
        { { "--facets", "20", "--tile", "in.mp4", "out.mp4" }, "a tile needs 6, 8 or 12 facets" },
        { { "--tile", "--facets", "8", "--cell", "3", "in.png", "out.png" },
            "--cell takes a whole number from 4 to the picture's longer side, not '3'" },
        { { "--tile", "--facets", "8", "--cell", "4.5", "in.png", "out.png" },
            "--cell takes a whole number from 4 to the picture's longer side, not '4.5'" },
        { { "--cell", "40", "in.png", "out.png" }, "--cell goes with --tile" },
        { { "--fill", "--cell", "40", "in.png", "out.png" }, "--cell goes with --tile" },
        { { "--period", "in.png", "out.png" }, "--period goes with --tile" },
        { { "--period", "in.mp4", "out.mp4" }, "--period goes with --tile" },
        { { "--tile", "--facets", "8", "--fill", "in.png", "out.png" },
            "--fill and --tile are two different renders; choose one" },
        { { "--tile", "--facets", "8", "--period", "--size", "20x20", "in.png", "out.png" },
            "--size goes with the tile, not --period: the period cell has its own size" },
        { { "--size", "20x10", "in.png", "out.png" },
            "--size goes with --fill or --tile; the kaleidoscope has the source's size" },
        { { "--size", "20x10", "in.mp4", "out.mp4" },
            "--size goes with --fill or --tile; the kaleidoscope has the source's size" },
    };
    for (const Case& use : cases)
        EXPECT_EQ(ParseRenderCommandLine(use.arguments).error,
            use.error + " (see zentriscal-render --help)")
            << use.arguments[0];
}

// A --cell beyond the picture's longer side is found once the picture is
// read; the range it names is the picture's own.
TEST(RenderOptions, ACellBeyondThePicturesLongerSideIsAMistake)
{
    // The options are filled in by hand, as CellMistake needs only them and the picture's size. An
    // empty string means that there is no mistake.
    tools::RenderOptions options;
    options.tile = true;
    options.facets = 8;
    options.tileCell = 320;
    // The range includes the longer side itself: 320 fits 320 x 240, and also 200 x 320, where the
    // height is the longer side. At 319 x 240 it is one too many.
    EXPECT_EQ(tools::CellMistake(options, 320, 240), "");
    EXPECT_EQ(tools::CellMistake(options, 200, 320), "");
    EXPECT_EQ(tools::CellMistake(options, 319, 240),
        "--cell takes a whole number from 4 to 319, the picture's longer side, not '320'");
    options.tileCell = 4;
    // Even the smallest cell is beyond a longer side of 3, and a range from 4 to 3 would make no
    // sense, so the message speaks of the picture instead.
    EXPECT_EQ(tools::CellMistake(options, 3, 2),
        "--cell needs a picture of at least 4 pixels on its longer side; this one is 3 x 2");
    // The default cell fits any picture.
    options.tileCell = 0;
    EXPECT_EQ(tools::CellMistake(options, 3, 2), "");
}

} // namespace
} // namespace zentriscal::test

namespace zentriscal::test {
namespace {

// The README shows the batch tool's usage as --help prints it, whole: a new
// option or a reworded line that the README lacks fails here. To bring the
// README up to date, put the output of `zentriscal-render --help` between
// its "```text" line before "Usage: zentriscal-render" and the "```" after.
TEST(RenderOptions, TheReadmeShowsTheUsageAsHelpPrintsIt)
{
    // ZENTRISCAL_SOURCE_DIR has to be defined by the build as the folder that holds README.md.
    std::ifstream file(std::string(ZENTRISCAL_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(file) << "README.md not found";
    // The empty braces make an end-of-stream iterator, so the string takes in the whole file.
    const std::string readme((std::istreambuf_iterator<char>(file)), {});
    const std::string opening = "```text\nUsage: zentriscal-render ";
    const auto start = readme.find(opening);
    ASSERT_NE(start, std::string::npos) << "README.md shows no usage block";
    // Steps over the fence line only: opening less its "Usage: zentriscal-render " part is
    // "```text" and a line break, 8 characters, so first stands on the U of Usage.
    const auto first = start + opening.size() - std::string("Usage: zentriscal-render ").size();
    // The search begins at first because from start it would find the opening fence again.
    const auto end = readme.find("```", first);
    ASSERT_NE(end, std::string::npos);
    // The line break before the closing fence is part of the piece cut out, so the usage text has
    // to end with one.
    EXPECT_EQ(readme.substr(first, end - first), tools::RenderUsage());
}

} // namespace
} // namespace zentriscal::test
