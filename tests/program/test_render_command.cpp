// The Kaleidoscope command in the window: what it paints on the workers,
// what the window shows while it runs, and what the commands chosen
// meanwhile do to it.

#include "common/picture_comparison.h"
#include "common/reference_kaleidoscope.h"
#include "common/sweep_fixture.h"
#include "main_window_fixture.h"
#include "windows/document.h"

#include "windows/main_view.h"
#include "windows/picture_history_commands.h"

#include <QImage>
#include <QPixmap>

#include <optional>
#include <ostream>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

// What the window shows of a picture control right now.
QImage OnScreen(PictureView* image)
{
    return image->grab().toImage();
}

class RenderCommand : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        SetSource(NoisePicture(241, 97, 7));
        Start();
        // The wedge selector's ticks draw its outline into the source; keep
        // the source still so that the reference reads what the render reads.
        Doc().state.mainWindow->wedgeTimer->stop();
        Doc().state.centerX = 60;
        Doc().state.centerY = 40;
        Doc().state.rotation = 0.5f;
    }

    // The reference render of the current source into a picture of kaleidoscopeImage's
    // size, with the current wedge; onPump acts as the commands run in the
    // render's pump do.
    ReferencePicture Expected(std::function<void(int, ReferenceRender&)> onPump = nullptr)
    {
        const ReferencePicture source
            = ReferenceOf(*Doc().state.mainWindow->sourceImage->Picture().Bitmap());
        ReferencePicture target { Doc().state.mainWindow->kaleidoscopeImage->Width(),
            Doc().state.mainWindow->kaleidoscopeImage->Height(),
            std::vector<std::uint32_t>(
                std::size_t(Doc().state.mainWindow->kaleidoscopeImage->Width())
                * std::size_t(Doc().state.mainWindow->kaleidoscopeImage->Height())) };
        ReferenceRender render;
        render.apexX = Doc().state.centerX;
        render.apexY = Doc().state.centerY;
        render.turn = Doc().state.rotation;
        render.facets = Doc().state.facetCount;
        render.onPump = std::move(onPump);
        ReferenceKaleidoscope(source, target, render);
        return target;
    }

    // The render has ended with this picture painted, and the window is
    // back at the source with the wedge's outline ticking.
    static void ExpectEndedWith(const ReferencePicture& expected)
    {
        EXPECT_TRUE(
            SamePicture(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap(), expected));
        EXPECT_TRUE(SourceView());
        EXPECT_TRUE(Doc().state.mainWindow->wedgeTimer->isActive());
        EXPECT_EQ(Doc().state.stopFlag, 0);
    }

    // A new source picture, with the kaleidoscope picture at its size, as a
    // load leaves them: large ones take the workers far longer than the
    // window takes to dispatch a few commands.
    static void UseSource(Image picture)
    {
        SetSource(std::move(picture));
        Choose(Doc().state.mainWindow->loadSaveAction);
        Doc().loadSaveWindow->returnButton->click();
        Doc().state.mainWindow->wedgeTimer->stop();
    }
};

TEST_F(RenderCommand, PaintsTheSweepOnWorkersIntoTheKaleidoscopePictureAndReturnsToTheSource)
{
    const ReferencePicture expected = Expected();
    Doc().state.mainWindow->onKaleidoscopeClicked();
    // The command has returned, and the render goes on: the window is free.
    // Its end comes from the message loop.
    EXPECT_TRUE(RenderRunning(*Doc().state.mainWindow));
    EXPECT_TRUE(KaleidoscopeView());
    EXPECT_FALSE(Doc().state.mainWindow->wedgeTimer->isActive());
    EXPECT_EQ(Doc().state.stopFlag, 0);
    ASSERT_TRUE(WaitForRender());

    EXPECT_TRUE(
        SamePicture(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap(), expected));
    EXPECT_EQ(Doc().state.mainWindow->kaleidoscopeImage->Width(),
        Doc().state.mainWindow->sourceImage->Width());
    EXPECT_EQ(Doc().state.mainWindow->kaleidoscopeImage->Height(),
        Doc().state.mainWindow->sourceImage->Height());
    EXPECT_TRUE(SourceView());
    EXPECT_TRUE(Doc().state.mainWindow->wedgeTimer->isActive());
    EXPECT_EQ(Doc().state.stopFlag, 0);
    EXPECT_TRUE(Doc().state.mainWindow->unsaved);
    EXPECT_TRUE(failures.empty());
}

TEST_F(RenderCommand, ThePictureTurnsBlackAtOnceAndShowsOnlyFinishedPixels)
{
    UseSource(NoisePicture(1601, 1201, 3));
    Doc().state.centerX = 800;
    Doc().state.centerY = 600;
    const ReferencePicture expected = Expected();

    Doc().state.mainWindow->onKaleidoscopeClicked();
    const Image* shown = Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->canvas.GetPixel(800, 600), kBlack);
    // Every look while it runs shows black or the render's own pixel.
    int looks = 0;
    int wrong = 0;
    while (RenderRunning(*Doc().state.mainWindow)) {
        PumpMessages();
        shown = Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap();
        ++looks;
        for (int y = 0; y < 1201; y += 7)
            for (int x = 0; x < 1601; x += 7) {
                const Colour colour = shown->canvas.GetPixel(x, y);
                wrong += colour != kBlack && colour != expected.rgb[std::size_t(y) * 1601 + x];
            }
    }
    EXPECT_GT(looks, 0);
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(
        SamePicture(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap(), expected));
}

TEST_F(RenderCommand, WithoutAnySourceRendersTheBlankSourceAroundTheCorner)
{
    // Before any load the source is a blank white picture of sourceImage's size:
    // only the part of the wedge inside it is white, the rest black.
    Doc().state.mainWindow->sourceImage->Picture().SetBitmap(nullptr);
    Doc().state.centerX = Doc().state.centerY = Doc().state.rotation = 0;
    Choose(Doc().state.mainWindow->kaleidoscopeAction);

    const Image* painted = Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap();
    ASSERT_NE(painted, nullptr);
    EXPECT_EQ(painted->Width(), 241);
    EXPECT_EQ(painted->Height(), 97);
    EXPECT_TRUE(SamePicture(painted, Expected()));
    EXPECT_EQ(painted->canvas.GetPixel(120, 48), kWhite);
    EXPECT_EQ(painted->canvas.GetPixel(0, 0), kBlack);
}

// A command that stops the render, issued while it runs (right after it
// started, on a picture that takes the workers far longer): the render ends
// before the command returns, with its closing steps, as a step Undo takes
// back, and without the "*" of a finished render.
struct StopCase
{
    const char* name;
    std::function<void()> issue;
};

void PrintTo(const StopCase& c, std::ostream* out)
{
    *out << c.name;
}

class RenderStoppedWhileItRuns : public RenderCommand,
                                 public ::testing::WithParamInterface<StopCase>
{
};

TEST_P(RenderStoppedWhileItRuns, EndsAtOnceKeepingWhatWasPainted)
{
    UseSource(NoisePicture(3001, 2001, 5));
    const std::size_t stepsBefore = Doc().pictureHistory.Steps();

    Doc().state.mainWindow->onKaleidoscopeClicked();
    ASSERT_TRUE(RenderRunning(*Doc().state.mainWindow));
    EXPECT_TRUE(KaleidoscopeView());
    GetParam().issue();

    EXPECT_FALSE(RenderRunning(*Doc().state.mainWindow));
    EXPECT_TRUE(SourceView());
    EXPECT_TRUE(Doc().state.mainWindow->wedgeTimer->isActive());
    EXPECT_EQ(Doc().state.stopFlag, 1);
    EXPECT_FALSE(Doc().state.mainWindow->unsaved);
    EXPECT_NE(Doc().view.notice, "Kaleidoscope done: F3 shows it");
    EXPECT_EQ(Doc().pictureHistory.Steps(), stepsBefore + 1);
    EXPECT_EQ(Doc().pictureHistory.UndoName(), "Kaleidoscope");
    // The far corner of the wedge's reach was not painted yet.
    EXPECT_EQ(
        Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap()->canvas.GetPixel(1500, 20),
        kBlack);
    EXPECT_TRUE(failures.empty());
}

INSTANTIATE_TEST_SUITE_P(Commands, RenderStoppedWhileItRuns,
    ::testing::Values(StopCase { "Stop",
                          [] {
                              Doc().state.mainWindow->stopAction->trigger();
                              PumpMessages();
                          } },
        StopCase { "ShowSource",
            [] {
                Doc().state.mainWindow->showSourceAction->trigger();
                PumpMessages();
            } },
        // kaleidoscopeImage is disabled: the press and the click over it are the window's.
        StopCase {
            "LeftClickOnTheKaleidoscopePicture", [] { ClickAt(Doc().state.mainWindow, 120, 48); } },
        StopCase { "RightPressOnTheKaleidoscopePicture",
            [] {
                PressAt(Doc().state.mainWindow, 60, 20, Qt::RightButton);
                ReleaseAt(Doc().state.mainWindow, 60, 20, Qt::RightButton);
            } },
        // The button is let go again afterwards: a button left held would
        // stay held for the tests that follow.
        StopCase { "PressOnTheEmptyWindow",
            [] {
                PressAt(Doc().state.mainWindow, 400, 300);
                ReleaseAt(Doc().state.mainWindow, 400, 300);
            } },
        StopCase { "MiddleClickOnTheEmptyWindow",
            [] { ClickAt(Doc().state.mainWindow, 300, 150, Qt::MiddleButton); } }),
    [](const ::testing::TestParamInfo<StopCase>& param) { return std::string(param.param.name); });

TEST_F(RenderCommand, ClickOnTheKaleidoscopeRunsTheWindowsHandlersNotTheImagesOwn)
{
    int image2Clicks = 0;
    Doc().state.mainWindow->kaleidoscopeImage->onClick = [&] { ++image2Clicks; };
    const ClientInput window;
    Choose(Doc().state.mainWindow->showKaleidAction);
    Doc().state.stopFlag = 0;

    ClickAt(Doc().state.mainWindow, 100, 50);

    EXPECT_EQ(image2Clicks, 0);
    EXPECT_EQ(window.Count("FormMouseDown"), 1);
    EXPECT_EQ(window.Count("FormClick"), 1);
    EXPECT_EQ(Doc().state.stopFlag, 1);
}

TEST_F(RenderCommand, ShowKaleidDuringARenderShowsThePictureBeingPaintedAndTheRenderGoesOn)
{
    UseSource(NoisePicture(1601, 1201, 3));
    Doc().state.mainWindow->onActualSizeClicked();
    const ReferencePicture expected = Expected();
    Doc().state.mainWindow->onKaleidoscopeClicked();
    Doc().state.mainWindow->onShowKaleidClicked();
    EXPECT_TRUE(KaleidoscopeView());
    EXPECT_FALSE(Doc().state.mainWindow->wedgeTimer->isActive());
    EXPECT_EQ(Doc().state.stopFlag, 0);
    // The window shows the picture as it stands.
    const Image* painting = Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap();
    ASSERT_NE(painting, nullptr);
    const QImage shown = OnScreen(Doc().state.mainWindow->kaleidoscopeImage);
    ASSERT_EQ(shown.width(), painting->Width());
    ASSERT_EQ(shown.height(), painting->Height());
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            differing += (shown.pixel(x, y) & 0xFFFFFF) != painting->canvas.GetPixel(x, y);
    EXPECT_EQ(differing, 0);
    ASSERT_TRUE(WaitForRender());

    ExpectEndedWith(expected);
}

TEST_F(RenderCommand, FacetItemDuringARenderSetsTheCountForTheNextRender)
{
    const ReferencePicture started = Expected();
    Doc().state.mainWindow->onKaleidoscopeClicked();
    Doc().state.mainWindow->facetAction(6)->trigger();
    PumpMessages();
    EXPECT_EQ(Doc().state.facetCount, 6);
    ASSERT_TRUE(WaitForRender());

    // The render kept the count it started with.
    EXPECT_TRUE(
        SamePicture(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap(), started));
    EXPECT_EQ(Doc().state.facetCount, 6);
    EXPECT_TRUE(SourceView());
    EXPECT_EQ(Doc().state.stopFlag, 0);
    const ReferencePicture next = Expected();
    Choose(Doc().state.mainWindow->kaleidoscopeAction);
    EXPECT_TRUE(SamePicture(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap(), next));
}

TEST_F(RenderCommand, KaleidoscopeChosenDuringARenderStopsItAndStartsAfresh)
{
    const ReferencePicture expected = Expected();
    const std::size_t stepsBefore = Doc().pictureHistory.Steps();
    Doc().state.mainWindow->kaleidoscopeAction->trigger();
    Doc().state.mainWindow->kaleidoscopeAction->trigger();
    PumpMessages();
    ASSERT_TRUE(WaitForRender());

    ExpectEndedWith(expected);
    EXPECT_TRUE(Doc().state.mainWindow->unsaved);
    // Two renders, two steps for Undo: the stopped one and the finished one.
    EXPECT_EQ(Doc().pictureHistory.Steps(), stepsBefore + 2);
}

TEST_F(RenderCommand, LoadSaveDuringARenderStopsItAndSwitchesWindows)
{
    Doc().state.mainWindow->kaleidoscopeAction->trigger();
    Doc().state.mainWindow->loadSaveAction->trigger();
    PumpMessages();

    EXPECT_FALSE(RenderRunning(*Doc().state.mainWindow));
    EXPECT_FALSE(Doc().state.mainWindow->isVisible());
    EXPECT_TRUE(Doc().loadSaveWindow->isVisible());
    EXPECT_FALSE(Doc().state.mainWindow->wedgeTimer->isActive());
    EXPECT_EQ(Doc().state.stopFlag, 1);
    // The render's closing steps ran on the main window before it was hidden.
    EXPECT_TRUE(Doc().state.mainWindow->sourceImage->Visible());
    EXPECT_FALSE(Doc().state.mainWindow->kaleidoscopeImage->Visible());
}

TEST_F(RenderCommand, Xfer2SourceDuringARenderLeavesTheRenderItsOwnSource)
{
    const ReferencePicture fromTheOldSource = Expected();
    Doc().state.mainWindow->onKaleidoscopeClicked();
    const Image atTheCommand = *Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap();
    Doc().state.mainWindow->onXfer2SourceClicked();
    ASSERT_NE(Doc().state.mainWindow->sourceImage->Picture().Bitmap(), nullptr);
    const Image copied = *Doc().state.mainWindow->sourceImage->Picture().Bitmap();
    ASSERT_TRUE(WaitForRender());

    // The new source is the kaleidoscope as it stood; the render went on
    // reading the source it started from.
    EXPECT_TRUE(SamePicture(&copied, ReferenceOf(atTheCommand)));
    EXPECT_TRUE(SamePicture(
        Doc().state.mainWindow->sourceImage->Picture().Bitmap(), ReferenceOf(atTheCommand)));
    EXPECT_TRUE(SamePicture(
        Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap(), fromTheOldSource));
    EXPECT_TRUE(SourceView());
    EXPECT_EQ(Doc().state.stopFlag, 0);
}

} // namespace
