// Opening a picture file, every way the program offers: Load in the Load/Save
// window, the picture named on the command line, and a file dropped on the
// main window. Each does what a completed Load does: the picture becomes the
// source picture, the kaleidoscope picture a copy of it, and the main window
// shows it in the source view with the wedge active, whichever view was
// showing before.

#include "test_wedge_selector_fixture.h"
#include "windows/document.h"

#include "common/bmp_builder.h"
#include "common/drag_and_drop.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

enum class Way { Load, CommandLine, Drop };

const char* NameOf(Way way)
{
    return way == Way::Load ? "Load" : way == Way::CommandLine ? "CommandLine" : "Drop";
}

// The picture files of a test, in a folder of their own.
class OpeningPictures : public WedgeSelectorFixture
{
protected:
    void SetUp() override
    {
        WedgeSelectorFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
    }

    std::string Path(const char* name) const
    {
        return QDir(folder.path()).filePath(name).toStdString();
    }

    // Writes a BMP whose every pixel differs from its neighbours and returns
    // its pixels.
    static Pixels WritePicture(const std::string& path, int width, int height, unsigned seed)
    {
        const auto colour = [seed](int x, int y) -> std::uint32_t {
            return ((x * 31u + seed) & 0xFF) << 16 | ((y * 17u + seed * 5) & 0xFF) << 8
                | ((x * y + seed * 11) & 0xFF);
        };
        Pixels pixels { width, height, {} };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.rgb.push_back(colour(x, y));
        const test::Bytes bytes = test::Bmp24(width, height, colour);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return pixels;
    }

    // Drops the files on the main window, over its pictures, and lets the
    // drop's handler run.
    static test::DragResult Drop(const std::vector<std::string>& paths)
    {
        const test::DragResult result
            = test::DragOnto(Doc().state.mainWindow, InWindow(30, 30), test::FileUrls(paths));
        PumpMessages();
        FinishFileJobs();
        return result;
    }

    // Drops the file from inside the next message pump (a command's or a
    // render's), when the condition holds there; dropped says whether the
    // window took it.
    static void DropWhenPumped(
        const std::string& path, bool& dropped, bool (*condition)() = [] { return true; })
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [path, &dropped, condition] {
                dropped = condition()
                    && test::DragOnto(
                        Doc().state.mainWindow, InWindow(30, 30), test::FileUrls({ path }))
                           .dropped;
            },
            Qt::QueuedConnection);
    }

    // Opens the file the given way: the command line's before the window
    // is first shown, the others from the window as it stands.
    void Open(Way way, const std::string& path)
    {
        switch (way) {
        case Way::Load:
            Choose(Doc().state.mainWindow->loadSaveAction);
            Doc().loadSaveWindow->fileNameBox->setText(QString::fromStdString(path));
            Doc().loadSaveWindow->loadButton->click();
            FinishFileJobs();
            break;
        case Way::CommandLine:
            OpenStartPicture(path);
            Start();
            FinishFileJobs();
            return;
        case Way::Drop:
            EXPECT_TRUE(Drop({ path }).dropped);
            break;
        }
        QuietClock();
    }

    // Shows the kaleidoscope view over a kaleidoscope picture of its own.
    static void ShowKaleidoscopeView()
    {
        Doc().state.mainWindow->kaleidoscopeImage->Picture().SetBitmap(PatternBitmap(241, 97, 3));
        Choose(Doc().state.mainWindow->showKaleidAction);
        ASSERT_TRUE(Doc().state.mainWindow->kaleidoscopeImage->Visible());
        ASSERT_FALSE(Doc().state.mainWindow->sourceImage->Visible());
    }

    QTemporaryDir folder;
};

struct Opening
{
    Way way;
    bool fromKaleidoscopeView;
};

void PrintTo(const Opening& c, std::ostream* out)
{
    *out << NameOf(c.way) << (c.fromKaleidoscopeView ? " from the kaleidoscope view" : "");
}

class OpenAPicture : public OpeningPictures, public ::testing::WithParamInterface<Opening>
{
};

TEST_P(OpenAPicture, ShowsItInTheSourceViewWithTheWedgeActive)
{
    const Opening& c = GetParam();
    const std::string path = Path("photo.bmp");
    const Pixels picture = WritePicture(path, 120, 90, 7);
    if (c.way != Way::CommandLine)
        Start();
    if (c.fromKaleidoscopeView)
        ShowKaleidoscopeView();

    Open(c.way, path);

    ASSERT_TRUE(failures.empty()) << failures.front();
    EXPECT_TRUE(Doc().state.mainWindow->isVisible());
    EXPECT_FALSE(Doc().loadSaveWindow->isVisible());
    EXPECT_TRUE(Doc().state.mainWindow->sourceImage->Visible());
    EXPECT_FALSE(Doc().state.mainWindow->kaleidoscopeImage->Visible());
    EXPECT_TRUE(timerWasOn);
    EXPECT_FALSE(Doc().state.mainWindow->newSourceLoaded);
    EXPECT_EQ(Doc().state.outlineFresh, 1);
    EXPECT_TRUE(SamePixels(Source(), picture));
    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Width(), 120);
    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Height(), 90);
    EXPECT_TRUE(SamePixels(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap(), picture));
    EXPECT_NE(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap(), Source())
        << "a copy, not the same picture";

    // The outline follows the pointer, and a press fixes the apex.
    Move(50, 40);
    EXPECT_TRUE(
        SamePixels(Source(), WithOutline(picture, OutlineAt(50, 40, Doc().state.rotation, 14))));
    Press(Qt::LeftButton, 33, 22);
    Release(Qt::LeftButton, 33, 22);
    EXPECT_EQ(Doc().state.centerX, 33.0f);
    EXPECT_EQ(Doc().state.centerY, 22.0f);
}

INSTANTIATE_TEST_SUITE_P(Ways, OpenAPicture,
    ::testing::Values(Opening { Way::Load, false }, Opening { Way::Load, true },
        Opening { Way::Drop, false }, Opening { Way::Drop, true },
        Opening { Way::CommandLine, false }),
    [](const ::testing::TestParamInfo<Opening>& param) {
        return std::string(NameOf(param.param.way))
            + (param.param.fromKaleidoscopeView ? "FromTheKaleidoscopeView" : "");
    });

// Only a load returns to the source view: leaving the Load/Save window with
// "Return to Main" or its close box keeps the kaleidoscope view, and turns the
// timer on.
TEST_F(OpeningPictures, ReturningWithoutALoadKeepsTheKaleidoscopeView)
{
    Start();
    ShowKaleidoscopeView();
    for (const bool closeBox : { false, true }) {
        SCOPED_TRACE(closeBox ? "close box" : "Return to Main");
        Choose(Doc().state.mainWindow->loadSaveAction);
        if (closeBox)
            Doc().loadSaveWindow->close();
        else
            Doc().loadSaveWindow->returnButton->click();
        QuietClock();
        EXPECT_TRUE(Doc().state.mainWindow->isVisible());
        EXPECT_FALSE(Doc().state.mainWindow->sourceImage->Visible());
        EXPECT_TRUE(Doc().state.mainWindow->kaleidoscopeImage->Visible());
        EXPECT_TRUE(timerWasOn);
    }
}

// A file that cannot be loaded is reported in the standard display and
// changes nothing: a drop leaves the pictures and the view as they were, and
// the program named a bad picture starts as it starts without one.
struct BadFile
{
    const char* label;
    // Writes the file, if any; returns its path.
    std::string (*make)(const std::string& folder);
    // The message shown; "{}" stands for the path.
    const char* message;
};

std::string MissingFile(const std::string& folder)
{
    return folder + "/missing.bmp";
}

std::string TextNamedBmp(const std::string& folder)
{
    const std::string path = folder + "/notes.bmp";
    std::ofstream(path) << "These are notes, not a picture.\n";
    return path;
}

void PrintTo(const BadFile& bad, std::ostream* out)
{
    *out << bad.label;
}

class BadPicture : public OpeningPictures, public ::testing::WithParamInterface<BadFile>
{
protected:
    // Makes the bad file; returns its path and sets the message expected.
    std::string MakeBadFile()
    {
        const std::string path = GetParam().make(folder.path().toStdString());
        expected = GetParam().message;
        if (const auto at = expected.find("{}"); at != std::string::npos)
            expected.replace(at, 2, path);
        return path;
    }

    std::string expected;
};

TEST_P(BadPicture, OnTheCommandLineIsReportedAndTheProgramStartsEmpty)
{
    const std::string path = MakeBadFile();

    Open(Way::CommandLine, path);

    EXPECT_EQ(failures, std::vector<std::string> { expected });
    EXPECT_TRUE(Doc().state.mainWindow->isVisible());
    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Picture().Bitmap(), nullptr);
    EXPECT_EQ(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap(), nullptr);
    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Width(), 241);
    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Height(), 97);
    EXPECT_TRUE(Doc().state.mainWindow->sourceImage->Visible());
    EXPECT_FALSE(Doc().state.mainWindow->kaleidoscopeImage->Visible());
    EXPECT_TRUE(timerWasOn);
}

TEST_P(BadPicture, DroppedIsReportedAndChangesNothing)
{
    const Pixels first = WritePicture(Path("first.bmp"), 64, 48, 2);
    Start();
    Open(Way::Load, Path("first.bmp"));
    ShowKaleidoscopeView();
    const Pixels kaleidoscope
        = PixelsOf(*Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap());
    const std::string path = MakeBadFile();

    EXPECT_TRUE(Drop({ path }).dropped);

    EXPECT_EQ(failures, std::vector<std::string> { expected });
    EXPECT_TRUE(SamePixels(Source(), first));
    EXPECT_TRUE(
        SamePixels(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap(), kaleidoscope));
    EXPECT_FALSE(Doc().state.mainWindow->sourceImage->Visible());
    EXPECT_TRUE(Doc().state.mainWindow->kaleidoscopeImage->Visible());
}

INSTANTIATE_TEST_SUITE_P(Files, BadPicture,
    ::testing::Values(BadFile { "Missing", MissingFile, "Cannot open file {}: it does not exist" },
        BadFile { "TextNamedBmp", TextNamedBmp,
            "Cannot open file {}: it is not a picture Zentriscal reads" }),
    [](const ::testing::TestParamInfo<BadFile>& param) { return param.param.label; });

TEST_F(OpeningPictures, OfSeveralFilesDroppedTheFirstIsOpened)
{
    const Pixels first = WritePicture(Path("first.bmp"), 50, 40, 4);
    WritePicture(Path("second.bmp"), 70, 30, 5);
    Start();

    EXPECT_TRUE(Drop({ Path("first.bmp"), Path("second.bmp") }).dropped);

    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(SamePixels(Source(), first));
}

// Only local files are taken, and only as a copy (a drag taken as a move
// would let its source delete the file); any other drag is refused as it
// enters, and nothing is opened.
TEST_F(OpeningPictures, DragsOfNoLocalFileOrOnlyAMoveAreRefused)
{
    WritePicture(Path("a.bmp"), 20, 10, 6);
    Start();
    const std::uint64_t before = Doc().state.mainWindow->sourceImage->Picture().Generation();
    struct Case
    {
        const char* label;
        QList<QUrl> items;
        Qt::DropActions offered;
    };
    const Case cases[] = {
        { "no local file", { QUrl("https://example.org/a.bmp") }, Qt::CopyAction },
        { "nothing at all", {}, Qt::CopyAction },
        { "only a move offered", { QUrl::fromLocalFile(QString::fromStdString(Path("a.bmp"))) },
            Qt::MoveAction },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const test::DragResult result
            = test::DragOnto(Doc().state.mainWindow, InWindow(30, 30), c.items, c.offered);
        EXPECT_FALSE(result.entered);
        EXPECT_FALSE(result.dropped);
        PumpMessages();
        FinishFileJobs();
    }
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Picture().Generation(), before)
        << "the source picture was never replaced";
}

// A drop that arrives just before the Load/Save command is opened after the
// command switched windows: like Load, it ends with the main window shown
// and the Load/Save window hidden.
TEST_F(OpeningPictures, ADropJustBeforeTheLoadSaveCommandEndsInTheMainWindowAlone)
{
    const Pixels picture = WritePicture(Path("photo.bmp"), 40, 30, 3);
    Start();
    bool dropped = false;
    DropWhenPumped(Path("photo.bmp"), dropped);

    Choose(Doc().state.mainWindow->loadSaveAction);
    EXPECT_TRUE(QTest::qWaitFor([] { return Doc().state.mainWindow->isVisible(); }, 30000));
    ASSERT_TRUE(FinishFileJobs());

    EXPECT_TRUE(dropped);
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(SamePixels(Source(), picture));
    EXPECT_TRUE(Doc().state.mainWindow->isVisible());
    EXPECT_FALSE(Doc().loadSaveWindow->isVisible());
}

// A drop while a render runs on the workers: the render stops, and the new
// picture shows in the source view, its copy in the kaleidoscope picture
// untouched by the stopped render.
TEST_F(OpeningPictures, ADropDuringARenderStopsItAndShowsTheNewPicture)
{
    Doc().state.mainWindow->sourceImage->Picture().SetBitmap(PatternBitmap(2400, 1800, 6));
    const Pixels next = WritePicture(Path("next.bmp"), 90, 60, 9);
    Start();
    bool droppedInRender = false;
    Doc().state.mainWindow->onKaleidoscopeClicked();
    DropWhenPumped(
        Path("next.bmp"), droppedInRender, [] { return RenderRunning(*Doc().state.mainWindow); });
    // The drop's command runs from the message loop: it stops the render
    // and starts reading the file.
    ASSERT_TRUE(QTest::qWaitFor([] { return !RenderRunning(*Doc().state.mainWindow); }, 30000));
    EXPECT_FALSE(Doc().state.mainWindow->unsaved) << "the render was stopped, not finished";
    // The drop stopped the render at once; the picture arrives once read.
    ASSERT_TRUE(FinishFileJobs());
    QuietClock();

    EXPECT_TRUE(droppedInRender);
    EXPECT_TRUE(failures.empty());
    EXPECT_FALSE(RenderRunning(*Doc().state.mainWindow));
    EXPECT_EQ(Doc().state.stopFlag, 1);
    EXPECT_TRUE(SamePixels(Source(), next));
    EXPECT_TRUE(SamePixels(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap(), next));
    EXPECT_TRUE(Doc().state.mainWindow->sourceImage->Visible());
    EXPECT_FALSE(Doc().state.mainWindow->kaleidoscopeImage->Visible());
    EXPECT_TRUE(timerWasOn);
}

} // namespace
