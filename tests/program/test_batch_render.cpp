// zentriscal-render against the program itself: the batch tool, run as its
// built binary, paints what the Kaleidoscope command paints into the
// kaleidoscope picture right after the source was loaded; and its command
// line reports mistakes and failures as documented.

#include "batch_tool_fixture.h"
#include "common/picture_comparison.h"
#include "common/sweep_fixture.h"
#include "common/tool_run.h"
#include "common/window_system.h"
#include "graphics/exceptions.h"
#include "graphics/image.h"
#include "graphics/picture.h"
#include "platform/application.h"
#include "windows/document.h"
#include "windows/load_save_window.h"
#include "windows/main_view.h"
#include "windows/main_window.h"

#include "windows/shared_state.h"
#include <QTest>

#include <gtest/gtest.h>
#include <ostream>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace zentriscal;
using namespace zentriscal::test;
namespace fs = std::filesystem;

namespace {

// Compares two pictures pixel for pixel.
::testing::AssertionResult SamePicture(const HeldPicture& actual, const HeldPicture& expected)
{
    // The next line dereferences the expected bitmap, so a null one has to become a failure first.
    // The actual bitmap goes on as a pointer and gets no check here.
    if (!expected.Bitmap())
        return ::testing::AssertionFailure() << "no bitmap expected";
    return SamePicture(actual.Bitmap(), ReferenceOf(*expected.Bitmap()));
}

// Which render, in the window (its command, View > Smooth Edges) and on
// the command line (its options).
enum class Render {
    Kaleidoscope, // F5; no option
    SmoothKaleidoscope, // Ctrl+Shift+A, F5; --smooth
    SmoothFill, // Ctrl+Shift+A, Shift+F5; --fill --smooth
    Tile, // Ctrl+F5; --tile
    SmoothTile, // Ctrl+Shift+A, Ctrl+F5; --tile --smooth
};

// One row drives both sides: the values become options for the tool and are written into the
// window's document state. Zero for the facets, for the turn or for both apex coordinates leaves
// that option out, which puts the tool's own default under test.
struct RenderCase
{
    int width;
    int height;
    int facets; // 0: leave the tool's default (14)
    float apexX;
    float apexY;
    float turn;
    // Rows that stop after the turn get the plain kaleidoscope.
    Render render = Render::Kaleidoscope;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RenderCase. The render shows as its position in the enum: 0 is Kaleidoscope, 4 is SmoothTile.
void PrintTo(const RenderCase& c, std::ostream* out)
{
    *out << c.width << "x" << c.height << ", " << c.facets << " facets, apex " << c.apexX << ","
         << c.apexY << ", turn " << c.turn << ", render " << static_cast<int>(c.render);
}

class BatchRenderMatchesWindow : public BatchRenderFolder,
                                 public ::testing::WithParamInterface<RenderCase>
{
protected:
    static void SetUpTestSuite() { StartWindowSystem(); }

    // This also runs after a fatal assertion, which can end the test before the windows exist,
    // hence the null checks. The timer stops before the messages are pumped, so it cannot start
    // new work meanwhile, and the base class finishes last.
    void TearDown() override
    {
        if (Doc().state.mainWindow) {
            Doc().state.mainWindow->wedgeTimer->stop();
            Doc().state.mainWindow->hide();
        }
        if (Doc().loadSaveWindow)
            Doc().loadSaveWindow->hide();
        PumpMessages();
        BatchRenderFolder::TearDown();
    }

    // Filled by the exception handler that the test installs; one entry is enough to fail the
    // case.
    std::vector<std::string> failures;
};

// The main window as the program starts it, then Load: the source picture
// read into sourceImage, newSourceLoaded checked, the window shown (which copies the
// source into kaleidoscopeImage), the wedge set, and the Kaleidoscope command run.
// wedgeTimer is kept off before the command, so that no wedge outline is drawn
// into the source.
TEST_P(BatchRenderMatchesWindow, PixelForPixel)
{
    const RenderCase& c = GetParam();
    const std::string source = File("source.bmp");
    // The last argument is computed from the size, 11 * 241 + 97 = 2748 for the first case, so a
    // row passes the same number in every run.
    SaveBitmap(NoisePicture(c.width, c.height, 11u * c.width + c.height), source);

    std::vector<std::string> arguments;
    if (c.facets != 0)
        arguments.insert(arguments.end(), { "--facets", std::to_string(c.facets) });
    // The apex travels as one argument, so one coordinate other than zero sends both: apex 0 and
    // 150 is passed, while 0 and 0 leaves the option out.
    if (c.apexX != 0 || c.apexY != 0)
        arguments.insert(
            arguments.end(), { "--apex", FloatText(c.apexX) + "," + FloatText(c.apexY) });
    if (c.turn != 0)
        arguments.insert(arguments.end(), { "--rotation", FloatText(c.turn) });
    if (c.render == Render::SmoothFill)
        arguments.emplace_back("--fill");
    if (c.render == Render::Tile || c.render == Render::SmoothTile)
        arguments.emplace_back("--tile");
    // Smoothing is an option of its own, combined with the render: SmoothFill yields --fill
    // --smooth, SmoothKaleidoscope only --smooth. The flag is used again below to set up the
    // window.
    const bool smooth = c.render == Render::SmoothKaleidoscope || c.render == Render::SmoothFill
        || c.render == Render::SmoothTile;
    if (smooth)
        arguments.emplace_back("--smooth");
    arguments.insert(arguments.end(), { "--quiet", source, File("kaleidoscope.bmp") });
    // The tool runs first and writes its picture to a file, which is compared at the end. If it
    // fails, the case stops here, before a window is made. With --quiet a successful run must
    // print nothing on either stream.
    const ToolRun run = RunRenderTool(arguments, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");

    // The windows are stored in the document, so the document has to be made before them.
    NewDocument();
    App().OnException = [this](const Exception& failure) { failures.push_back(failure.Message); };
    Doc().state.mainWindow = new MainWindow;
    Doc().loadSaveWindow = new LoadSaveWindow;
    Doc().state.mainWindow->sourceImage->Picture().LoadFromFile(source);
    Doc().state.mainWindow->newSourceLoaded = true;
    Doc().state.mainWindow->showInFront();
    Doc().state.mainWindow->wedgeTimer->stop();
    // These are the values the tool got as options. A facet count of 0 becomes 14 here, because
    // the tool was left to its default.
    Doc().state.centerX = c.apexX;
    Doc().state.centerY = c.apexY;
    Doc().state.rotation = c.turn;
    Doc().state.facetCount = c.facets != 0 ? c.facets : 14;
    if (smooth) {
        // Ctrl+Shift+A, as the menu item's key chooses it.
        Doc().state.mainWindow->smoothEdgesAction->trigger();
        PumpMessages();
    }
    // Checked for both values, so a smooth setting that is on in a case without smoothing stops
    // the test too, before it can lead to a puzzling difference in pixels.
    ASSERT_EQ(Doc().view.smooth, smooth);
    // The smooth and the plain tile run the same command; only the view's setting, made above,
    // tells them apart.
    if (c.render == Render::SmoothFill)
        Doc().state.mainWindow->onSeamlessFillClicked();
    else if (c.render == Render::Tile || c.render == Render::SmoothTile)
        Doc().state.mainWindow->onSeamlessTileClicked();
    else
        Doc().state.mainWindow->onKaleidoscopeClicked();
    // The command only starts the render and returns while it is running, which must hold even for
    // the 1 by 1 picture.
    ASSERT_TRUE(RenderRunning(*Doc().state.mainWindow));
    // The wait handles events while it polls, and gives up after 60000 milliseconds, one minute.
    ASSERT_TRUE(QTest::qWaitFor([] { return !RenderRunning(*Doc().state.mainWindow); }, 60000));
    // Stopped once more, so that no outline gets into the source before it is compared with its
    // file.
    Doc().state.mainWindow->wedgeTimer->stop();
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(Doc().state.stopFlag, 0); // the render ran to its end

    HeldPicture loaded;
    loaded.LoadFromFile(source);
    EXPECT_TRUE(SamePicture(Doc().state.mainWindow->sourceImage->Picture(), loaded))
        << "the source holds no outline";
    HeldPicture batch;
    batch.LoadFromFile(File("kaleidoscope.bmp"));
    EXPECT_TRUE(SamePicture(batch, Doc().state.mainWindow->kaleidoscopeImage->Picture()));
}

// The first row passes no option besides --quiet. The turns are in radians: 2.5132737 is 0.8 pi.
// The tile rows keep to 6, 8 and 12 facets, the counts the tool accepts for a tile, and give no
// --cell, so both sides must agree on the default cell.
INSTANTIATE_TEST_SUITE_P(SourcesApexesTurnsAndFacets, BatchRenderMatchesWindow,
    ::testing::Values(RenderCase { 241, 97, 0, 0, 0, 0 }, // the program's values at start
        RenderCase { 241, 97, 14, 100, 50, 0 }, RenderCase { 127, 301, 6, 63, 150, 2.5132737f },
        RenderCase { 333, 111, 8, 166.5f, 55, 4.0212374f },
        // An apex on the bottom-left pixel: most of the wedge lies below the
        // picture. (The window moves an apex off the picture to its centre.)
        RenderCase { 99, 151, 20, 0, 150, 6.2200522f },
        RenderCase { 200, 75, 10, 13.25f, 7.75f, 0.0628318f }, RenderCase { 1, 1, 16, 0, 0, 0 },
        // Smooth Edges and Seamless Tile: the window paints what --smooth,
        // --fill --smooth, --tile and --tile --smooth paint.
        RenderCase { 241, 97, 14, 100, 50, 0.5f, Render::SmoothKaleidoscope },
        RenderCase { 127, 301, 6, 63, 150, 2.5132737f, Render::SmoothFill },
        RenderCase { 333, 111, 8, 166.5f, 55, 4.0212374f, Render::Tile },
        RenderCase { 240, 160, 12, 100, 70, 0.3f, Render::Tile },
        RenderCase { 200, 151, 6, 60, 75, 1.5f, Render::SmoothTile }));

TEST_F(BatchRenderFolder, CommandLineMistakesExitWithTwoAndOneLine)
{
    const std::string in = File("in.bmp");
    const std::string out = File("out.bmp");
    // The source is a valid picture, so a row can fail only for its arguments.
    SaveBitmap(NoisePicture(20, 10, 1), in);
    // The facet rows try an odd number, one above and one below the 6 to 20 used in the window
    // cases, and trailing text. 1e60 is a number, but beyond the range of a float, which ends near
    // 3.4e38. The last row has both operands, yet its option lacks a value.
    const std::vector<std::vector<std::string>> mistakes = {
        { "--facets", "7", in, out },
        { "--facets", "22", in, out },
        { "--facets", "4", in, out },
        { "--facets", "14x", in, out },
        { "--facets", in, out }, // the value is taken; one operand is left
        { "--apex", "3", in, out },
        { "--apex", "3,4,5", in, out },
        { "--apex", "x,4", in, out },
        { "--rotation", "nan", in, out },
        { "--rotation", "1e60", in, out },
        { "--rotation", "", in, out },
        { "--colour", "red", in, out },
        { "-q", in, out },
        { in, out, "extra.bmp" },
        { in },
        {},
        { in, out, "--facets" },
    };
    for (const auto& arguments : mistakes) {
        // The brackets make an empty argument visible: the row with no rotation value shows as
        // "[--rotation] []".
        std::string shown;
        for (const std::string& a : arguments)
            shown += "[" + a + "] ";
        const ToolRun run = RunRenderTool(arguments, folder);
        EXPECT_EQ(run.exitCode, 2) << shown;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(run.err.rfind("zentriscal-render: ", 0), 0u) << shown << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << shown << run.err;
        EXPECT_EQ(run.out, "") << shown;
        EXPECT_FALSE(fs::exists(out)) << shown;
    }
}

TEST_F(BatchRenderFolder, OptionsTakeTheirValueAfterAnEqualsSignAndAfterTheEndOfOptions)
{
    const std::string in = File("in.bmp");
    SaveBitmap(NoisePicture(30, 20, 2), in);
    // Both runs give the same values in different spelling and order. "+4" must equal "4", and
    // "-3.5,4" must be taken as the apex although it starts with "-".
    EXPECT_EQ(
        RunRenderTool({ "--facets=8", "--apex=-3.5,+4", "--rotation=1", in, File("a.bmp") }, folder)
            .exitCode,
        0);
    EXPECT_EQ(
        RunRenderTool(
            { "--apex", "-3.5,4", "--facets", "8", "--rotation", "1", in, File("b.bmp") }, folder)
            .exitCode,
        0);
    EXPECT_EQ(ReadText(File("a.bmp")), ReadText(File("b.bmp")));
    // After "--" a name starting with "-" is an operand, not an option.
    const ToolRun run = RunRenderTool({ "--quiet", "--", "-in.bmp", "-out.bmp" }, folder);
    // Status 1 instead of 2 shows that the command line was accepted and the run failed only on
    // opening the file. The bare names matter, since a folder in front would hide the leading "-".
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "zentriscal-render: Cannot open file -in.bmp: it does not exist.\n");
}

TEST_F(BatchRenderFolder, HelpAndVersionWinOverEverythingElse)
{
    // Without --help the second and third rows would be mistakes with status 2: an odd facet count
    // and too many operands. Help goes to standard output.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>> {
             { "--help" }, { "--facets", "7", "--help" }, { "a", "b", "c", "--help" } }) {
        const ToolRun run = RunRenderTool(arguments, folder);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out.rfind("Usage: zentriscal-render ", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("--facets N"), std::string::npos);
        EXPECT_EQ(run.err, "");
    }
    const ToolRun run = RunRenderTool({ "--version" }, folder);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "zentriscal-render 1.0.0\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(BatchRenderFolder, FailuresShowTheProgramsMessageAndExitWithOne)
{
    const std::string in = File("in.bmp");
    SaveBitmap(NoisePicture(12, 9, 3), in);
    std::ofstream(File("broken.bmp"), std::ios::binary) << "BM not a bitmap at all";
    fs::create_directories(folder / "taken.bmp");
    // The file inside lets the check at the end show that the folder was neither emptied nor
    // replaced.
    std::ofstream(folder / "taken.bmp" / "inside.txt") << "stays";

    // An empty message means that only the prefix, the single line and the status are checked.
    struct Failure
    {
        std::vector<std::string> arguments;
        std::string message;
    };
    // The source in.xyz does not exist, and that is what gets reported, not its ending. The ending
    // is reported for out.xyz, whose source can be read.
    const std::vector<Failure> failures = {
        { { File("missing.bmp"), File("out.bmp") },
            "Cannot open file " + File("missing.bmp") + ": it does not exist." },
        { { File("in.xyz"), File("out.bmp") },
            "Cannot open file " + File("in.xyz") + ": it does not exist." },
        { { in, File("out.xyz") },
            "Cannot save file " + File("out.xyz")
                + ": the name must end in .bmp, .jpeg, .jpg, .png, .tif, .tiff or .webp." },
        { { File("broken.bmp"), File("out.bmp") }, "" }, // the reader's message
        { { in, File("no folder/out.bmp") },
            "Cannot save file " + File("no folder/out.bmp") + ": its folder does not exist." },
        { { in, File("taken.bmp") },
            "Cannot save file " + File("taken.bmp") + ": it is a folder." },
    };
    for (const Failure& f : failures) {
        const ToolRun run = RunRenderTool(f.arguments, folder);
        EXPECT_EQ(run.exitCode, 1) << f.arguments[0] << " " << f.arguments[1];
        EXPECT_EQ(run.err.rfind("zentriscal-render: ", 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        if (!f.message.empty()) {
            EXPECT_EQ(run.err, "zentriscal-render: " + f.message + "\n");
        }
        EXPECT_FALSE(fs::exists(File("out.bmp")));
    }
    EXPECT_EQ(ReadText(folder / "taken.bmp" / "inside.txt"), "stays");
    // Nothing is left behind beside the target.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_TRUE(entry.path().filename().string().rfind("tool.", 0) == 0
            || entry.path().filename() == "in.bmp" || entry.path().filename() == "broken.bmp"
            || entry.path().filename() == "taken.bmp")
            << entry.path();
}

TEST_F(BatchRenderFolder, AFailedRenderLeavesAnExistingOutputIntact)
{
    const std::string out = File("out.bmp");
    SaveBitmap(NoisePicture(8, 8, 4), out);
    // The bytes are kept from before the two failing runs, one with a source that cannot be
    // decoded and one with no source at all; the output must still equal them after both.
    const std::string before = ReadText(out);
    std::ofstream(File("broken.bmp"), std::ios::binary) << "BM";
    EXPECT_EQ(RunRenderTool({ File("broken.bmp"), out }, folder).exitCode, 1);
    EXPECT_EQ(RunRenderTool({ File("missing.bmp"), out }, folder).exitCode, 1);
    EXPECT_EQ(ReadText(out), before);

    // A render that succeeds replaces it.
    SaveBitmap(NoisePicture(8, 8, 5), File("in.bmp"));
    // The new source has the same size as the old output but other noise, so the bytes have to
    // differ once the file is replaced.
    EXPECT_EQ(RunRenderTool({ File("in.bmp"), out }, folder).exitCode, 0);
    EXPECT_NE(ReadText(out), before);
}

} // namespace
