// zentriscal-render --tile, run as its built binary: the picture is the
// engine's tile for the options' wedge, cell and size (the period cell with
// --period), on any number of threads, frame by frame in an animation and
// over a video's frames; its mistakes end with exit status 2 and one line.

#include "batch_tool_fixture.h"
#include "common/sweep_fixture.h"
#include "engine/render_state.h"
#include "engine/tile_fold.h"
#include "graphics/picture.h"

#include <gtest/gtest.h>
#include <ostream>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace zentriscal::test {
namespace {

namespace fs = std::filesystem;

Image Loaded(const std::string& file)
{
    HeldPicture picture;
    picture.LoadFromFile(file);
    return picture.Bitmap() ? *picture.Bitmap() : Image();
}

bool SamePixels(const Image& a, const Image& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height()
        && std::equal(a.Bits(), a.Bits() + std::size_t(a.Width()) * a.Height(), b.Bits());
}

std::string Shown(const std::vector<std::string>& arguments)
{
    std::string text;
    for (const std::string& a : arguments)
        text += "[" + a + "] ";
    return text;
}

struct TileRun
{
    int facets;
    float apexX;
    float apexY;
    float rotation;
    int cell; // 0: the default, a quarter of the source's shorter side
    int width; // 0: the source's size
    int height;
    bool period;
};

void PrintTo(const TileRun& c, std::ostream* out)
{
    *out << c.facets << " facets, apex " << c.apexX << "," << c.apexY << ", rotation " << c.rotation
         << ", cell " << c.cell << ", size " << c.width << "x" << c.height
         << (c.period ? ", period" : "");
}

using BatchTileRuns = BatchRenderFolder;

class BatchTile : public BatchRenderFolder, public ::testing::WithParamInterface<TileRun>
{
};

// The tool paints what the engine paints for the same wedge, cell and size:
// the options reach the tile as given, the cell's default is a quarter of
// the shorter side, and --period writes the period cell at its own size.
TEST_P(BatchTile, PaintsTheEnginesTileOfTheOptions)
{
    const TileRun& c = GetParam();
    SaveBitmap(NoisePicture(150, 110, 21), File("in.bmp"));
    std::vector<std::string> arguments
        = { "--quiet", "--tile", "--facets", std::to_string(c.facets), "--apex",
              FloatText(c.apexX) + "," + FloatText(c.apexY), "--rotation", FloatText(c.rotation) };
    if (c.cell != 0)
        arguments.insert(arguments.end(), { "--cell", std::to_string(c.cell) });
    if (c.width != 0)
        arguments.insert(arguments.end(),
            { "--size", std::to_string(c.width) + "x" + std::to_string(c.height) });
    if (c.period)
        arguments.emplace_back("--period");
    arguments.insert(arguments.end(), { File("in.bmp"), File("tile.bmp") });
    const ToolRun run = RunRenderTool(arguments, folder);
    ASSERT_EQ(run.exitCode, 0) << Shown(arguments) << run.err;
    EXPECT_EQ(run.err, "");

    const Image source = Loaded(File("in.bmp"));
    const int cell = c.cell != 0 ? c.cell : 27; // 110 / 4, rounded down
    const TileCellSize size = c.period ? PeriodCellSize(c.facets, cell)
        : c.width != 0                 ? TileCellSize { c.width, c.height }
                                       : TileCellSize { 150, 110 };
    RenderState state;
    state.facetCount = c.facets;
    state.centerX = c.apexX;
    state.centerY = c.apexY;
    state.rotation = c.rotation;
    Image expected(size.width, size.height);
    RenderTile(state, cell,
        c.period ? PeriodCellLayout(c.facets, cell, size.width, size.height)
                 : CentredTileLayout(size.width, size.height),
        source, expected, 1);
    EXPECT_TRUE(SamePixels(Loaded(File("tile.bmp")), expected));
}

INSTANTIATE_TEST_SUITE_P(FacetsCellsSizesAndPeriods, BatchTile,
    ::testing::Values(TileRun { 6, 75, 55, 0, 0, 0, 0, false },
        TileRun { 8, 40.5f, 70.25f, 0.3f, 30, 201, 99, false },
        TileRun { 12, 100, 20, 5.1f, 150, 64, 300, false },
        TileRun { 6, 75, 55, 1.2f, 20, 0, 0, true }, TileRun { 8, 10, 100, 2, 0, 0, 0, true },
        TileRun { 12, 75, 55, 0.7f, 17, 0, 0, true }));

// Frame k of a turning tile is the single tile with frame k's wedge, the
// same on one thread and on three; every frame of --period is the cell.
TEST_F(BatchTileRuns, ATurningTileIsTheSingleTileFrameByFrameOnAnyNumberOfThreads)
{
    SaveBitmap(NoisePicture(120, 90, 22), File("in.bmp"));
    for (const char* threads : { "1", "3" }) {
        const std::string name = std::string("t") + threads + "-%d.bmp";
        const ToolRun run
            = RunRenderTool({ "--quiet", "--threads", threads, "--tile", "--facets", "12", "--cell",
                                "25", "--frames", "4", "--rotation", "0.5", "--apex", "10,20",
                                "--apex-to", "40,80", File("in.bmp"), File(name) },
                folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(ReadText(File("t1-" + std::to_string(k) + ".bmp")),
            ReadText(File("t3-" + std::to_string(k) + ".bmp")))
            << "frame " << k;
    const ToolRun single
        = RunRenderTool({ "--quiet", "--tile", "--facets", "12", "--cell", "25", "--rotation",
                            "2.0707963", "--apex", "20,40", File("in.bmp"), File("single.bmp") },
            folder);
    ASSERT_EQ(single.exitCode, 0) << single.err;
    EXPECT_EQ(ReadText(File("t1-1.bmp")), ReadText(File("single.bmp")));

    ASSERT_EQ(RunRenderTool({ "--quiet", "--tile", "--facets", "6", "--cell", "25", "--period",
                                "--frames", "2", File("in.bmp"), File("p%d.bmp") },
                  folder)
                  .exitCode,
        0);
    for (const char* frame : { "p0.bmp", "p1.bmp" }) {
        const Image cell = Loaded(File(frame));
        EXPECT_EQ(cell.Width(), 75) << frame;
        EXPECT_EQ(cell.Height(), 43) << frame; // sqrt(3) 25 = 43.3
    }
}

// A video through the tile: a YUV4MPEG2 stream (made by the tool itself)
// read frame by frame, the tile turning over its frames, the same on one
// thread and on three; with --period each frame is the period cell.
TEST_F(BatchTileRuns, AVideoGoesThroughTheTile)
{
    SaveBitmap(SmoothPicture(96, 64), File("in.bmp"));
    ASSERT_EQ(RunRenderTool(
                  { "--quiet", "--fill", "--frames", "3", File("in.bmp"), File("in.y4m") }, folder)
                  .exitCode,
        0);
    std::vector<std::string> painted;
    for (const char* threads : { "1", "3" }) {
        const ToolRun run
            = RunRenderTool({ "--quiet", "--threads", threads, "--tile", "--facets", "8", "--apex",
                                "48,32", "--turns", "1", File("in.y4m"), File("out.y4m") },
                folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        painted.push_back(ReadText(File("out.y4m")));
    }
    EXPECT_EQ(painted[0].rfind("YUV4MPEG2 W96 H64 ", 0), 0u) << painted[0].substr(0, 40);
    EXPECT_TRUE(painted[0] == painted[1]);
    const std::size_t frameBytes = 6 + 96 * 64 * 3 / 2;
    EXPECT_EQ((painted[0].size() - painted[0].find('\n') - 1) / frameBytes, 3u);

    ASSERT_EQ(RunRenderTool({ "--quiet", "--tile", "--facets", "12", "--cell", "10", "--period",
                                File("in.y4m"), File("cell.y4m") },
                  folder)
                  .exitCode,
        0);
    EXPECT_EQ(ReadText(File("cell.y4m")).rfind("YUV4MPEG2 W20 H35 ", 0), 0u); // 2 sqrt(3) 10
}

// Mistakes of the tile's options end with exit status 2 and one line that
// says what is wrong, and write nothing; a --cell beyond the picture's (or
// the video frame's) longer side is found once the picture is read.
TEST_F(BatchTileRuns, TileMistakesExitWithTwoAndOneLine)
{
    SaveBitmap(NoisePicture(48, 32, 23), File("in.bmp"));
    ASSERT_EQ(RunRenderTool({ "--quiet", "--frames", "2", File("in.bmp"), File("in.y4m") }, folder)
                  .exitCode,
        0);
    const std::string in = File("in.bmp");
    const std::string out = File("out.bmp");
    struct Mistake
    {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Mistake> mistakes = {
        { { "--tile", in, out }, "a tile needs 6, 8 or 12 facets" },
        { { "--tile", "--facets", "10", in, out }, "a tile needs 6, 8 or 12 facets" },
        { { "--tile", "--facets", "6", "--cell", "2", in, out },
            "--cell takes a whole number from 4 to the picture's longer side, not '2'" },
        { { "--tile", "--facets", "6", "--cell", "49", in, out },
            "--cell takes a whole number from 4 to 48, the picture's longer side, not '49'" },
        { { "--tile", "--facets", "8", "--cell", "49", File("in.y4m"), File("out.y4m") },
            "--cell takes a whole number from 4 to 48, the picture's longer side, not '49'" },
        { { "--cell", "10", in, out }, "--cell goes with --tile" },
        { { "--period", in, out }, "--period goes with --tile" },
        { { "--tile", "--facets", "8", "--fill", in, out },
            "--fill and --tile are two different renders; choose one" },
        { { "--tile", "--facets", "8", "--period", "--size", "9x9", in, out },
            "--size goes with the tile, not --period: the period cell has its own size" },
        { { "--size", "9x9", in, out },
            "--size goes with --fill or --tile; the kaleidoscope has the source's size" },
    };
    for (const Mistake& mistake : mistakes) {
        std::vector<std::string> arguments = mistake.arguments;
        arguments.insert(arguments.begin(), "--quiet");
        const ToolRun run = RunRenderTool(arguments, folder);
        EXPECT_EQ(run.exitCode, 2) << Shown(arguments);
        EXPECT_EQ(
            run.err, "zentriscal-render: " + mistake.message + " (see zentriscal-render --help)\n")
            << Shown(arguments);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(out)) << Shown(arguments);
        EXPECT_FALSE(fs::exists(File("out.y4m"))) << Shown(arguments);
    }
    // The longer side itself is a cell the picture takes.
    EXPECT_EQ(
        RunRenderTool({ "--quiet", "--tile", "--facets", "6", "--cell", "48", in, out }, folder)
            .exitCode,
        0);
}

} // namespace
} // namespace zentriscal::test
