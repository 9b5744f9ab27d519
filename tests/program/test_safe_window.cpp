// The window that never freezes and never loses work: picture files read
// and written on a worker while the window goes on, the apex kept on a new
// picture, the finished render announced and marked unsaved, and closing
// with unsaved work asked about.

#include "main_window_fixture.h"
#include "windows/document.h"

#include "graphics/picture.h"
#include "platform/dispatch.h"
#include "windows/main_view.h"
#include "windows/outline_taken_out.h"
#include "windows/picture_file_jobs.h"
#include "windows/picture_history_commands.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

// A picture of the given size whose every pixel differs from black.
Image ColouredBitmap(int width, int height)
{
    // The sum (x * 7 + y * 13) % 200 adds 0 to 199 to a low byte of 0x30, giving at most 0xF7, so
    // nothing carries and the two bytes above it stay 0x10 and 0x20. Pixel (0, 0) is 0x102030 and
    // pixel (1, 0) is 0x102037, which lets a test tell one place in the picture from another.
    Image bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.canvas.SetPixel(x, y, Colour(0x102030 + (x * 7 + y * 13) % 200));
    return bitmap;
}

// Adds real picture files to the main window fixture. The tests write a file with WritePicture,
// bring it in with Open, and then read the outcome from the document's state, the title, the
// status bar and the recorded failures.
class SafeWindow : public MainWindowFixture
{
protected:
    // Writes the file on the test's own thread, with no job involved, so it is complete on return
    // and the path can be handed to a load at once. The name is placed under the temporary folder,
    // so two tests may use the same one.
    std::string WritePicture(const std::string& name, int width, int height)
    {
        const std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
        HeldPicture picture;
        picture.SetBitmap(std::make_unique<Image>(ColouredBitmap(width, height)));
        picture.SaveToFile(path);
        return path;
    }
    // Starts the load as a handler would, then waits for the file job to end, so the caller finds
    // the new picture in place. A failed ASSERT_TRUE here returns from this helper alone; the
    // calling test is marked failed but runs on.
    void Open(const std::string& path)
    {
        Dispatch([&] { LoadSourcePicture(path); });
        ASSERT_TRUE(FinishFileJobs());
    }
    // The status bar's panel for what the window has to say (after size,
    // zoom, pointer, apex, facets and angle).
    static constexpr int kNoticePanel = 6;
    static std::string Panel(int index)
    {
        return Doc().state.mainWindow->statusBar->PanelText(index);
    }
    // A null bitmap ends the outer loop before its first pass and counts as having no such pixel,
    // so a missing picture fails the expectation instead of crashing. The mask leaves the top byte
    // out of the comparison.
    static bool AnyPixelNotBlack(const Image* bitmap)
    {
        for (int y = 0; bitmap && y < bitmap->Height(); ++y)
            for (int x = 0; x < bitmap->Width(); ++x)
                if ((bitmap->canvas.GetPixel(x, y) & 0xFFFFFF) != 0)
                    return true;
        return false;
    }

    // Deleted with its files when the fixture object is destroyed, which googletest does after
    // TearDown.
    QTemporaryDir folder;
};

// One load over an existing picture. The expected centre is the size halved and cut to a whole
// number: 80 x 121 gives 40, 60 and not 40, 60.5.
struct ApexCase
{
    const char* label;
    float apexX, apexY; // fixed on the first, 200 x 150 picture
    int width, height; // the picture loaded next
    float expectedX, expectedY;
};

class ApexOnANewPicture : public SafeWindow, public ::testing::WithParamInterface<ApexCase>
{
};

// An apex counts as inside when 0 <= x < width and 0 <= y < height. If one coordinate lies
// outside, both move: in BelowIt, x = 30 would fit a width of 81, yet the apex becomes 40, 60
// because y = 140 does not fit a height of 120.
TEST_P(ApexOnANewPicture, OutsideMovesToTheCentreInsideIsKept)
{
    const ApexCase& c = GetParam();
    Start();
    Open(WritePicture("first.bmp", 200, 150));
    // Set between the two loads, so that the second load is the one that has to judge this apex
    // against its own picture's size.
    Doc().state.centerX = c.apexX;
    Doc().state.centerY = c.apexY;

    Open(WritePicture("second.bmp", c.width, c.height));

    EXPECT_EQ(Doc().state.centerX, c.expectedX);
    EXPECT_EQ(Doc().state.centerY, c.expectedY);
    // The panel must follow the state: an apex moved by the load but not written to the status bar
    // would pass the two checks above and fail here.
    EXPECT_EQ(Panel(3),
        "Apex " + std::to_string(int(c.expectedX)) + ", " + std::to_string(int(c.expectedY)));
}

// The two edge cases hold the limit from both sides: with 80 x 120 pixels, x = 80 is already
// outside while 79, 119 is the last pixel and stays. The labels become part of the test names, so
// they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ApexOnANewPicture,
    ::testing::Values(ApexCase { "Inside", 30, 20, 80, 120, 30, 20 },
        ApexCase { "RightOfIt", 130, 20, 80, 121, 40, 60 },
        ApexCase { "BelowIt", 30, 140, 81, 120, 40, 60 },
        ApexCase { "OnTheFarEdge", 80, 119, 80, 120, 40, 60 },
        ApexCase { "OnTheLastPixel", 79, 119, 80, 120, 79, 119 }),
    [](const ::testing::TestParamInfo<ApexCase>& param) { return param.param.label; });

// Here the apex goes wrong after the load, so the load's own correction cannot help and the render
// command has to make it. The centre of 72 x 48 is 36, 24.
TEST_F(SafeWindow, AKaleidoscopeNeverStartsFromAnApexOffTheSource)
{
    Start();
    Open(WritePicture("small.bmp", 72, 48));
    Doc().state.centerX = 1302; // left by a larger picture
    Doc().state.centerY = 868;

    Choose(Doc().state.mainWindow->kaleidoscopeAction);

    EXPECT_EQ(Doc().state.centerX, 36.0f);
    EXPECT_EQ(Doc().state.centerY, 24.0f);
    // The source has no black pixel, so a wholly black result would mean that the render took
    // nothing from it.
    EXPECT_TRUE(AnyPixelNotBlack(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap()));
}

// Follows the unsaved mark through its whole life: absent after a load, set by the finished
// render, and cleared once the save has ended. The star before the name in the title and the
// unsaved flag are checked together, since they must agree.
TEST_F(SafeWindow, AFinishedRenderIsAnnouncedAndMarkedUnsavedUntilSaved)
{
    Start();
    Open(WritePicture("photo.bmp", 60, 40));
    EXPECT_EQ(Doc().state.mainWindow->windowTitle().toStdString(), "photo.bmp \u2014 Zentriscal");

    Choose(Doc().state.mainWindow->kaleidoscopeAction);

    EXPECT_EQ(Panel(kNoticePanel), "Kaleidoscope done: F3 shows it");
    EXPECT_EQ(Doc().state.mainWindow->windowTitle().toStdString(), "*photo.bmp \u2014 Zentriscal");
    EXPECT_TRUE(Doc().state.mainWindow->unsaved);

    const std::string saved = folder.filePath("kaleidoscope.png").toStdString();
    // The save's callback holds a reference to this local, so the job has to be finished before
    // the test returns; FinishFileJobs below sees to that.
    bool done = false;
    Dispatch([&] { SaveKaleidoscopePicture(saved, [&] { done = true; }); });
    // Checked before FinishFileJobs, while the end of the save has not yet been delivered;
    // afterwards the panel holds the text for the finished save.
    EXPECT_EQ(Panel(kNoticePanel), "Saving kaleidoscope.png \u2026");
    ASSERT_TRUE(FinishFileJobs());
    EXPECT_TRUE(done);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(Panel(kNoticePanel), "Saved kaleidoscope.png");
    EXPECT_EQ(Doc().state.mainWindow->windowTitle().toStdString(), "photo.bmp \u2014 Zentriscal");
    EXPECT_FALSE(Doc().state.mainWindow->unsaved);
}

TEST_F(SafeWindow, AStoppedRenderLeavesNothingUnsaved)
{
    Start();
    Open(WritePicture("photo.bmp", 400, 300));
    // Calls the handler directly and does not wait, so the render is still under way when Stop is
    // chosen. The larger picture gives it more to do in the meantime.
    Doc().state.mainWindow->onKaleidoscopeClicked();
    Choose(Doc().state.mainWindow->stopAction);

    EXPECT_FALSE(RenderRunning(*Doc().state.mainWindow));
    EXPECT_FALSE(Doc().state.mainWindow->unsaved);
    EXPECT_EQ(Doc().state.mainWindow->windowTitle().toStdString(), "photo.bmp \u2014 Zentriscal");
}

// The two pictures differ in width, 50 against 300, so the width alone tells which one is on show
// before and after the job ends.
TEST_F(SafeWindow, APictureIsReadOffTheWindowsThreadAndShownOnlyWhenWhole)
{
    Start();
    Open(WritePicture("first.bmp", 50, 40));
    const std::string second = WritePicture("second.bmp", 300, 200);

    Dispatch([&] { LoadSourcePicture(second); });

    // The handler returned before the picture was read: the old one shows.
    EXPECT_TRUE(PictureLoadRunning());
    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Picture().Width(), 50);
    EXPECT_EQ(Panel(kNoticePanel), "Opening second.bmp \u2026");
    // A second opening meanwhile is refused.
    Dispatch([&] { LoadSourcePicture(second); });
    // Compares the whole list: the refusal must be the one message so far, and it names the file
    // already being read.
    EXPECT_EQ(
        failures, std::vector<std::string> { "Please wait: second.bmp is still being opened" });
    ASSERT_TRUE(FinishFileJobs());
    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Picture().Width(), 300);
    // A finished load clears the notice, so the text about opening does not outlast the job.
    EXPECT_EQ(Panel(kNoticePanel), "");
}

// Stopping a load is no error: the notice reports it, the failures stay empty, and both pictures
// keep the width of 50 they had from the first file.
TEST_F(SafeWindow, StopAbandonsAPictureBeingReadAndKeepsTheOldOne)
{
    Start();
    Open(WritePicture("first.bmp", 50, 40));
    const std::string second = WritePicture("second.bmp", 300, 200);

    Dispatch([&] { LoadSourcePicture(second); });
    // Stop before the next pump, which may already bring the read's end.
    Dispatch([] { Doc().state.mainWindow->onStopClicked(); });
    // The job still has to be waited for after Stop, because the checks below are about what is
    // left once its end has been handled.
    ASSERT_TRUE(FinishFileJobs());

    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Picture().Width(), 50);
    EXPECT_EQ(Doc().state.mainWindow->kaleidoscopeImage->Picture().Width(), 50);
    EXPECT_EQ(Panel(kNoticePanel), "Opening second.bmp cancelled");
    EXPECT_TRUE(failures.empty());
}

TEST_F(SafeWindow, AFailedSaveNamesTheFileAndLeavesItAsItWas)
{
    Start();
    Open(WritePicture("photo.bmp", 60, 40));
    Choose(Doc().state.mainWindow->kaleidoscopeAction);
    // A folder under the target's name makes the save fail in a predictable way, without relying
    // on file permissions or a full disk.
    const std::string taken = folder.filePath("taken.png").toStdString();
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(taken)));

    bool done = false;
    Dispatch([&] { SaveKaleidoscopePicture(taken, [&] { done = true; }); });
    ASSERT_TRUE(FinishFileJobs());

    // The callback stands for success alone, so a caller that goes on from it does not do so after
    // a failed save. The unsaved mark has to stay for the same reason.
    EXPECT_FALSE(done);
    EXPECT_EQ(
        failures, std::vector<std::string> { "Cannot save file " + taken + ": it is a folder" });
    EXPECT_TRUE(Doc().state.mainWindow->unsaved);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(taken)).isDir());
}

// Undo and Redo: each picture change the user cannot get back otherwise
// (an opened picture, Xfer2Source, a render) is taken back and again.
class UndoInTheWindow : public SafeWindow
{
protected:
    static std::unique_ptr<Image> SourceCopy()
    {
        // The wedge outline is drawn into the source's pixels as a view aid:
        // compare the picture without it.
        const OutlineTakenOut clean(*Doc().state.mainWindow);
        // The outline has to stay out until the copy is made. It does, because the return value is
        // built before the local object above is destroyed.
        return std::make_unique<Image>(*Doc().state.mainWindow->sourceImage->Picture().Bitmap());
    }
    // Gives the test a picture of its own to compare with later, as renders and undo steps change
    // the one in the window.
    static std::unique_ptr<Image> KaleidoscopeCopy()
    {
        return std::make_unique<Image>(
            *Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap());
    }
    // Sets the facet count before the command, so that two calls with different counts give the
    // tests two different pictures to step between.
    static void Render(int facets)
    {
        Doc().state.mainWindow->onFacetsChosen(facets);
        Choose(Doc().state.mainWindow->kaleidoscopeAction);
    }
};

TEST_F(UndoInTheWindow, UndoAfterXfer2SourceShowsTheEarlierSourcePixelForPixel)
{
    Start();
    Open(WritePicture("photo.bmp", 60, 40));
    // Puts the pointer at the middle of the 60 x 40 picture and draws the wedge, so the outline
    // really is in the source's pixels when the transfer and the undo take place. Without it the
    // test could not notice an outline kept as part of the picture.
    Doc().state.pointerX = 30;
    Doc().state.pointerY = 20;
    Doc().state.mainWindow->DrawWedgeOnSource();
    const auto photo = SourceCopy();
    Render(6);
    const auto kaleidoscope = KaleidoscopeCopy();
    Choose(Doc().state.mainWindow->xfer2SourceAction);
    // A precondition for the rest: the source must have become the kaleidoscope, otherwise finding
    // the photo after Undo would prove nothing.
    ASSERT_TRUE(SamePixels(*SourceCopy(), *kaleidoscope));

    Choose(Doc().state.mainWindow->undoAction);

    EXPECT_TRUE(SamePixels(*SourceCopy(), *photo));
    // Xfer2Source changes the source alone, so undoing it must leave the kaleidoscope as it is.
    EXPECT_TRUE(SamePixels(*KaleidoscopeCopy(), *kaleidoscope));
    EXPECT_TRUE(SourceView());
    EXPECT_EQ(Panel(kNoticePanel), "Undone: Xfer2Source");
    EXPECT_TRUE(Doc().state.mainWindow->redoAction->isEnabled());

    Choose(Doc().state.mainWindow->redoAction);

    EXPECT_TRUE(SamePixels(*SourceCopy(), *kaleidoscope));
    EXPECT_EQ(Panel(kNoticePanel), "Redone: Xfer2Source");
    // One step was undone and one redone, so nothing is left to redo.
    EXPECT_FALSE(Doc().state.mainWindow->redoAction->isEnabled());
    EXPECT_TRUE(failures.empty());
}

// The mark belongs to the state a step returns to. Undoing the render at 14 facets leads to the
// one at 6, itself never saved, so the star stays; undoing that one leads to the loaded picture,
// and the star goes.
TEST_F(UndoInTheWindow, UndoAfterARenderBringsBackTheKaleidoscopeAndItsUnsavedMark)
{
    Start();
    Open(WritePicture("photo.bmp", 60, 40));
    const auto loaded = KaleidoscopeCopy();
    Render(6);
    const auto first = KaleidoscopeCopy();
    Render(14);
    const auto second = KaleidoscopeCopy();
    // If both renders looked alike, the checks after the first Undo would pass even when it did
    // nothing.
    ASSERT_FALSE(SamePixels(*first, *second));

    Choose(Doc().state.mainWindow->undoAction);
    EXPECT_TRUE(SamePixels(*KaleidoscopeCopy(), *first));
    EXPECT_TRUE(KaleidoscopeView());
    EXPECT_EQ(Panel(kNoticePanel), "Undone: Kaleidoscope");
    EXPECT_EQ(Doc().state.mainWindow->windowTitle().toStdString(), "*photo.bmp \u2014 Zentriscal");

    Choose(Doc().state.mainWindow->undoAction);
    EXPECT_TRUE(SamePixels(*KaleidoscopeCopy(), *loaded));
    EXPECT_EQ(Doc().state.mainWindow->windowTitle().toStdString(), "photo.bmp \u2014 Zentriscal");
    // The opening of the first picture replaced nothing: it is no step.
    EXPECT_FALSE(Doc().state.mainWindow->undoAction->isEnabled());

    Choose(Doc().state.mainWindow->redoAction);
    Choose(Doc().state.mainWindow->redoAction);
    EXPECT_TRUE(SamePixels(*KaleidoscopeCopy(), *second));
    EXPECT_TRUE(Doc().state.mainWindow->unsaved);
}

// Checks by address, not by content, that the prepared memory is really used: the spare's address
// is noted, and the same address must turn up in the history after the render.
TEST_F(UndoInTheWindow, ALargePicturesCopyForUndoIsMadeInMemoryAWorkerMadeReady)
{
    Start();
    // 2100 x 2000 pixels: 16.8 MB, large enough for memory made ready.
    Open(WritePicture("large.bmp", 2100, 2000));
    // The spare is made on a worker, so it may not be there when the load ends. Rendering earlier
    // would leave no address to compare.
    ASSERT_TRUE(PumpUntil([] { return Doc().spareCopy != nullptr; }));
    // A plain pointer, used below for comparing addresses only. Ownership stays with the document
    // and passes on when the spare is used.
    const Image* spare = Doc().spareCopy.get();
    const auto photo = SourceCopy();
    const auto loaded = KaleidoscopeCopy();

    Render(6);

    // The render's step keeps the source in the memory made ready, and a
    // worker makes the next one ready.
    EXPECT_EQ(Doc().pictureHistory.SamePicture(*photo).get(), spare);
    ASSERT_TRUE(PumpUntil([] { return Doc().spareCopy != nullptr; }));
    // The history still holds the first spare, so the new one must lie elsewhere; an equal address
    // would mean one picture serving two owners.
    EXPECT_NE(Doc().spareCopy.get(), spare);

    // A save writes its copy of the kaleidoscope from the memory made ready
    // too, and the file holds the kaleidoscope.
    const Image* saveSpare = Doc().spareCopy.get();
    const auto rendered = KaleidoscopeCopy();
    const std::string saved = folder.filePath("large-kaleidoscope.bmp").toStdString();
    Dispatch([&] { SaveKaleidoscopePicture(saved, [] {}); });
    // Checked straight after the handler returns: the save must already have taken the spare,
    // whether or not a next one is in place by then.
    EXPECT_NE(Doc().spareCopy.get(), saveSpare);
    ASSERT_TRUE(FinishFileJobs());
    // Reads the file back through a picture of its own, so the comparison is with what was written
    // and not with what the window holds.
    HeldPicture back;
    back.LoadFromFile(saved);
    ASSERT_NE(back.Bitmap(), nullptr);
    EXPECT_TRUE(SamePixels(*back.Bitmap(), *rendered));
    // A single Undo reaches the loaded picture, which shows that the save in between added no
    // step.
    Choose(Doc().state.mainWindow->undoAction);
    EXPECT_TRUE(SamePixels(*SourceCopy(), *photo));
    EXPECT_TRUE(SamePixels(*KaleidoscopeCopy(), *loaded));
    EXPECT_TRUE(failures.empty());
}

// A load replaces the source, the kaleidoscope, the name and the unsaved mark together, so its
// step has to bring back all four. The second file is 30 x 70 and the first 50 x 40, so one width
// and one height are enough to recognise the second after Redo.
TEST_F(UndoInTheWindow, UndoAfterOpeningBringsBackThePicturesAndTheirName)
{
    Start();
    Open(WritePicture("first.bmp", 50, 40));
    const auto firstPicture = SourceCopy();
    Render(8);
    const auto rendered = KaleidoscopeCopy();
    Open(WritePicture("second.bmp", 30, 70));

    Choose(Doc().state.mainWindow->undoAction);

    EXPECT_TRUE(SamePixels(*SourceCopy(), *firstPicture));
    EXPECT_TRUE(SamePixels(*KaleidoscopeCopy(), *rendered));
    EXPECT_EQ(Panel(kNoticePanel), "Undone: Open second.bmp");
    EXPECT_EQ(Doc().state.mainWindow->windowTitle().toStdString(), "*first.bmp \u2014 Zentriscal");

    Choose(Doc().state.mainWindow->redoAction);

    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Picture().Width(), 30);
    EXPECT_EQ(Doc().state.mainWindow->kaleidoscopeImage->Picture().Height(), 70);
    EXPECT_EQ(Doc().state.mainWindow->windowTitle().toStdString(), "second.bmp \u2014 Zentriscal");
}

// Entry i of the list is the kaleidoscope as it stood before render i, so undoing render i must
// bring back exactly that entry. The second loop therefore runs from 11 down to 0.
TEST_F(UndoInTheWindow, TwelveRendersAreTakenBackOneByOne)
{
    Start();
    Open(WritePicture("photo.bmp", 40, 30));
    std::vector<std::unique_ptr<Image>> before;
    for (int render = 0; render < 12; ++render) {
        before.push_back(KaleidoscopeCopy());
        // Moves the apex from 5 to 27 in steps of 2, inside the 40 pixel width, while the facets
        // alternate between 6 and 20. Neighbouring renders thus have different settings, and an
        // Undo that skips a step can be noticed.
        Doc().state.centerX = float(5 + render * 2);
        Render(render % 2 == 0 ? 6 : 20);
    }
    for (int render = 11; render >= 0; --render) {
        ASSERT_TRUE(Doc().state.mainWindow->undoAction->isEnabled()) << render;
        Choose(Doc().state.mainWindow->undoAction);
        EXPECT_TRUE(SamePixels(*KaleidoscopeCopy(), *before[std::size_t(render)])) << render;
    }
    EXPECT_FALSE(Doc().state.mainWindow->undoAction->isEnabled());
}

// Pictures too large to keep for Redo do not stop Undo: the step is taken,
// and nothing is left to redo.
TEST_F(UndoInTheWindow, UndoFromPicturesTooLargeToKeepStillTakesTheStep)
{
    // The document outlives this test, so its budget is put back by a destructor, which also runs
    // when a failed ASSERT leaves the test early.
    struct BudgetForThisTest
    {
        // Room for two 40 x 30 pictures at 4 bytes a pixel, 9600 bytes. One 80 x 60 picture alone
        // needs 19200, so the small pair can be kept for Undo but the large one cannot be kept for
        // Redo.
        BudgetForThisTest() { Doc().pictureHistory.SetBudget(2 * 40 * 30 * 4); }
        ~BudgetForThisTest() { Doc().pictureHistory.SetBudget(PictureHistory::kDefaultBudget); }
    } budget;
    Start();
    Open(WritePicture("small.bmp", 40, 30));
    const auto small = SourceCopy();
    Open(WritePicture("large.bmp", 80, 60));
    ASSERT_TRUE(Doc().state.mainWindow->undoAction->isEnabled());

    Choose(Doc().state.mainWindow->undoAction);

    EXPECT_TRUE(SamePixels(*SourceCopy(), *small));
    EXPECT_EQ(Panel(kNoticePanel), "Undone: Open large.bmp");
    EXPECT_FALSE(Doc().state.mainWindow->redoAction->isEnabled());
}

// While a render paints, its pictures are its own: Undo waits for it.
TEST_F(UndoInTheWindow, UndoDuringARenderLeavesItsPaintingAlone)
{
    Start();
    Open(WritePicture("photo.bmp", 200, 150));
    Render(6);
    Doc().state.mainWindow->onFacetsChosen(14);
    // Started through the handler and not waited for, so that the Undo below arrives while this
    // second render is under way.
    Doc().state.mainWindow->onKaleidoscopeClicked();
    Dispatch([] { UndoPictureStep(*Doc().state.mainWindow); });
    // Read before waiting, because the end of the render replaces this text with its own.
    const std::string noticeDuring = Panel(kNoticePanel);
    ASSERT_TRUE(WaitForRender());
    PumpMessages();

    EXPECT_EQ(noticeDuring, "A render is under way: Esc stops it");
    EXPECT_EQ(Panel(kNoticePanel), "Kaleidoscope done: F3 shows it");
    EXPECT_FALSE(Doc().state.mainWindow->redoAction->isEnabled());
    // The two renders are the two steps: the first opening replaced nothing, and the refused Undo
    // took none away.
    EXPECT_EQ(Doc().pictureHistory.Steps(), 2u);
}

// Closing: each case in a process of its own, as the entry point starts it
// and runs its message loop; the loop's end is the program's return with
// exit code 0.
void StartProgramWithAFinishedRender()
{
    // Runs inside the child process. Exit code 6 stands for a failed preparation, kept apart from
    // the codes 0 and 7 that the cases expect, so it cannot pass for a result of the close.
    StartProgram();
    Choose(Doc().state.mainWindow->kaleidoscopeAction);
    if (!Doc().state.mainWindow->unsaved)
        std::exit(6);
}

// The exit code is the child's one answer to the test. Besides 0 and 7 it may be 6, 8, 9 or 10,
// each naming a different check that failed, and no case expects those.
struct CloseCase
{
    const char* label;
    bool renderFirst;
    bool answerQuit;
    int exitCode; // 0: ended by the close; 7: kept running
    bool asked;
};

// Googletest runs suites whose names end in DeathTest before the others, ahead of tests that may
// have started threads in this process.
class ClosingTheWindowDeathTest : public ::testing::TestWithParam<CloseCase>
{
};

TEST_P(ClosingTheWindowDeathTest, AsksOnlyAboutUnsavedWorkAndEndsWithCodeZero)
{
    // In this style the child runs the test program afresh up to the statement below, instead of
    // going on from a copy of a process that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const CloseCase c = GetParam();
    EXPECT_EXIT(
        {
            if (c.renderFirst) {
                StartProgramWithAFinishedRender();
            } else {
                StartProgram();
            }
            static bool asked = false;
            static bool answerQuit = false;
            answerQuit = c.answerQuit;
            App().OnQuestion = [](const std::string& question) {
                // Any other question ends the child with 8, so the wording is checked as well as
                // the fact of being asked.
                if (question != "The kaleidoscope has not been saved. Quit anyway?")
                    std::exit(8);
                asked = true;
                return answerQuit;
            };
            const bool expectAsked = c.asked;
            QTimer::singleShot(0, [expectAsked] {
                // Runs from a timer of zero length, so the close comes from within the message
                // loop, as a user's would. For UnsavedAndCancel the question is answered with
                // false, no termination is counted and the window is still visible, so the child
                // ends with 7.
                Doc().state.mainWindow->onQuitClicked();
                // The exit code of 0 could not tell a close that asked from one that did not, so a
                // mismatch gets its own code, 9.
                if (asked != expectAsked)
                    std::exit(9);
                if (App().Terminations() == 0)
                    std::exit(Doc().state.mainWindow->isVisible() ? 7 : 10); // still running
            });
            App().Run();
            std::exit(0);
        },
        ::testing::ExitedWithCode(c.exitCode), "");
}

// Two cases end with 0 and differ in whether the question was asked. The third answers no and must
// find the window still open.
INSTANTIATE_TEST_SUITE_P(Cases, ClosingTheWindowDeathTest,
    ::testing::Values(CloseCase { "NothingUnsaved", false, false, 0, false },
        CloseCase { "UnsavedAndQuit", true, true, 0, true },
        CloseCase { "UnsavedAndCancel", true, false, 7, true }),
    [](const ::testing::TestParamInfo<CloseCase>& param) { return param.param.label; });

} // namespace
