// The Kaleidoscope command in the window: what it paints, what the window
// shows while it runs, and what the commands that run inside its message pump
// do to it.

#include "common/picture_comparison.h"
#include "common/reference_kaleidoscope.h"
#include "common/sweep_fixture.h"
#include "main_window_fixture.h"

#include "graphics/graphic.h"

#include <QImage>
#include <QPixmap>

#include <optional>
#include <ostream>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

// What the window shows of a picture control right now.
QImage OnScreen(TImage* image)
{
    return image->Widget()->grab().toImage();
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
        shared.mainWindow->wedgeTimer->SetEnabled(false);
        shared.centerX = 60;
        shared.centerY = 40;
        shared.rotation = 0.5f;
    }

    // The reference render of the current source into a picture of kaleidoscopeImage's
    // size, with the current wedge; onPump acts as the commands run in the
    // render's pump do.
    ReferencePicture Expected(std::function<void(int, ReferenceRender&)> onPump = nullptr)
    {
        const ReferencePicture source
            = ReferenceOf(*shared.mainWindow->sourceImage->Picture().Bitmap());
        ReferencePicture target { shared.mainWindow->kaleidoscopeImage->Width(),
            shared.mainWindow->kaleidoscopeImage->Height(),
            std::vector<std::uint32_t>(std::size_t(shared.mainWindow->kaleidoscopeImage->Width())
                * std::size_t(shared.mainWindow->kaleidoscopeImage->Height())) };
        ReferenceRender render;
        render.apexX = shared.centerX;
        render.apexY = shared.centerY;
        render.turn = shared.rotation;
        render.facets = shared.facetCount;
        render.onPump = std::move(onPump);
        ReferenceKaleidoscope(source, target, render);
        return target;
    }

    // The state of the window seen from inside the render's first pump.
    struct Seen
    {
        bool kaleidoscopeView;
        bool timerOn;
        int stop;
    };
};

TEST_F(RenderCommand, PaintsTheSweepIntoTheKaleidoscopePictureAndReturnsToTheSource)
{
    const ReferencePicture expected = Expected();
    std::optional<Seen> seen;
    int pumpsSeen = 0;
    shared.mainWindow->kaleidoscopeItem->Action()->trigger();
    // Runs inside the render's first pump (before its 15th row).
    WhenPumped([&] {
        ++pumpsSeen;
        seen = Seen { KaleidoscopeView(), shared.mainWindow->wedgeTimer->Enabled(),
            shared.stopFlag };
    });
    Application->ProcessMessages();

    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(pumpsSeen, 1);
    EXPECT_TRUE(seen->kaleidoscopeView);
    EXPECT_FALSE(seen->timerOn);
    EXPECT_EQ(seen->stop, 0);

    EXPECT_TRUE(SamePicture(shared.mainWindow->kaleidoscopeImage->Picture().Bitmap(), expected));
    EXPECT_EQ(
        shared.mainWindow->kaleidoscopeImage->Width(), shared.mainWindow->sourceImage->Width());
    EXPECT_EQ(
        shared.mainWindow->kaleidoscopeImage->Height(), shared.mainWindow->sourceImage->Height());
    EXPECT_TRUE(SourceView());
    EXPECT_TRUE(shared.mainWindow->wedgeTimer->Enabled());
    EXPECT_EQ(shared.stopFlag, 0);
    EXPECT_EQ(shared.sweepR, 120.5f);
    EXPECT_TRUE(failures.empty());
}

TEST_F(RenderCommand, WithoutAnySourceRendersTheBlankSourceAroundTheCorner)
{
    // Before any load the source is a blank white picture of sourceImage's size:
    // only the part of the wedge inside it is white, the rest black.
    shared.mainWindow->sourceImage->Picture().SetGraphic(nullptr);
    shared.centerX = shared.centerY = shared.rotation = 0;
    Choose(shared.mainWindow->kaleidoscopeItem);

    const Image* painted = shared.mainWindow->kaleidoscopeImage->Picture().Bitmap();
    ASSERT_NE(painted, nullptr);
    EXPECT_EQ(painted->Width(), 241);
    EXPECT_EQ(painted->Height(), 97);
    EXPECT_TRUE(SamePicture(painted, Expected()));
    EXPECT_EQ(painted->canvas.GetPixel(120, 48), kWhite);
    EXPECT_EQ(painted->canvas.GetPixel(0, 0), kBlack);
}

// A command that stops the render, issued from inside the render's first
// pump: the render ends at the facet step that follows, with its closing
// steps, and the picture holds the rows painted before the pump.
struct StopCase
{
    const char* name;
    std::function<void()> issue;
    bool kaleidoscopeViewWhenIssued;
};

void PrintTo(const StopCase& c, std::ostream* out)
{
    *out << c.name;
}

class RenderStoppedFromThePump : public RenderCommand,
                                 public ::testing::WithParamInterface<StopCase>
{
};

TEST_P(RenderStoppedFromThePump, EndsAtTheNextFacetStep)
{
    const ReferencePicture expected = Expected(
        [](int pump, ReferenceRender& render) { render.stop = render.stop || pump == 1; });
    shared.mainWindow->kaleidoscopeItem->Action()->trigger();
    bool issued = false;
    WhenPumped([&] {
        EXPECT_EQ(KaleidoscopeView(), GetParam().kaleidoscopeViewWhenIssued);
        GetParam().issue();
        EXPECT_EQ(shared.stopFlag, 1);
        issued = true;
    });
    Application->ProcessMessages();

    ASSERT_TRUE(issued);
    EXPECT_TRUE(SamePicture(shared.mainWindow->kaleidoscopeImage->Picture().Bitmap(), expected));
    // The render's closing steps ran after the command.
    EXPECT_TRUE(SourceView());
    EXPECT_TRUE(shared.mainWindow->wedgeTimer->Enabled());
    EXPECT_EQ(shared.stopFlag, 1);
    EXPECT_EQ(shared.sweepR, 7.0f); // the 15th row, r = 7, saw the stop
    EXPECT_TRUE(failures.empty());
}

INSTANTIATE_TEST_SUITE_P(Commands, RenderStoppedFromThePump,
    ::testing::Values(StopCase { "Stop",
                          [] {
                              shared.mainWindow->stopItem->Action()->trigger();
                              Application->ProcessMessages();
                          },
                          true },
        StopCase { "ShowSource",
            [] {
                shared.mainWindow->showSourceItem->Action()->trigger();
                Application->ProcessMessages();
                EXPECT_TRUE(shared.mainWindow->sourceImage->Visible());
                EXPECT_FALSE(shared.mainWindow->kaleidoscopeImage->Visible());
            },
            true },
        // kaleidoscopeImage is disabled: the press and the click over it are the window's.
        StopCase { "LeftClickOnTheKaleidoscopePicture", [] { ClickAt(shared.mainWindow, 120, 48); },
            true },
        StopCase { "RightPressOnTheKaleidoscopePicture",
            [] {
                PressAt(shared.mainWindow, 60, 20, Qt::RightButton);
                ReleaseAt(shared.mainWindow, 60, 20, Qt::RightButton);
            },
            true },
        // The button is let go again afterwards: a button left held would
        // stay held for the tests that follow.
        StopCase { "PressOnTheEmptyWindow",
            [] {
                PressAt(shared.mainWindow, 400, 300);
                ReleaseAt(shared.mainWindow, 400, 300);
            },
            true },
        StopCase { "MiddleClickOnTheEmptyWindow",
            [] { ClickAt(shared.mainWindow, 300, 150, Qt::MiddleButton); }, true }),
    [](const ::testing::TestParamInfo<StopCase>& param) { return std::string(param.param.name); });

TEST_F(RenderCommand, ClickOnTheKaleidoscopeRunsTheWindowsHandlersNotTheImagesOwn)
{
    int image2Clicks = 0, windowPresses = 0, windowClicks = 0;
    shared.mainWindow->kaleidoscopeImage->OnClick = [&](TObject*) { ++image2Clicks; };
    const TMouseEvent press = shared.mainWindow->OnMouseDown;
    shared.mainWindow->OnMouseDown = [&](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        ++windowPresses;
        press(s, b, sh, x, y);
    };
    const TNotifyEvent click = shared.mainWindow->OnClick;
    shared.mainWindow->OnClick = [&](TObject* s) {
        ++windowClicks;
        click(s);
    };
    Choose(shared.mainWindow->showKaleidItem);
    shared.stopFlag = 0;

    ClickAt(shared.mainWindow, 100, 50);

    EXPECT_EQ(image2Clicks, 0);
    EXPECT_EQ(windowPresses, 1);
    EXPECT_EQ(windowClicks, 1);
    EXPECT_EQ(shared.stopFlag, 1);
}

TEST_F(RenderCommand, ShowKaleidDuringARenderShowsThePictureBeingPaintedAndTheRenderGoesOn)
{
    const ReferencePicture expected = Expected();
    shared.mainWindow->kaleidoscopeItem->Action()->trigger();
    bool issued = false;
    WhenPumped([&] {
        shared.mainWindow->showKaleidItem->Action()->trigger();
        Application->ProcessMessages();
        EXPECT_TRUE(KaleidoscopeView());
        EXPECT_FALSE(shared.mainWindow->wedgeTimer->Enabled());
        EXPECT_EQ(shared.stopFlag, 0);
        // The window shows the rows painted so far.
        const Image* painting = shared.mainWindow->kaleidoscopeImage->Picture().Bitmap();
        ASSERT_NE(painting, nullptr);
        const QImage shown = OnScreen(shared.mainWindow->kaleidoscopeImage);
        ASSERT_EQ(shown.width(), painting->Width());
        ASSERT_EQ(shown.height(), painting->Height());
        int differing = 0, painted = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const Colour colour = shown.pixel(x, y) & 0xFFFFFF;
                differing += colour != painting->canvas.GetPixel(x, y);
                painted += colour != kBlack;
            }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(painted, 0);
        issued = true;
    });
    Application->ProcessMessages();

    ASSERT_TRUE(issued);
    EXPECT_TRUE(SamePicture(shared.mainWindow->kaleidoscopeImage->Picture().Bitmap(), expected));
    EXPECT_TRUE(SourceView());
    EXPECT_TRUE(shared.mainWindow->wedgeTimer->Enabled());
    EXPECT_EQ(shared.stopFlag, 0);
}

TEST_F(RenderCommand, FacetItemDuringARenderChangesTheCountAtOnceAndTheRenderGoesOn)
{
    const ReferencePicture expected = Expected([](int pump, ReferenceRender& render) {
        if (pump == 1)
            render.facets = 6;
    });
    shared.mainWindow->kaleidoscopeItem->Action()->trigger();
    WhenPumped([&] {
        shared.mainWindow->facetItem(6)->Action()->trigger();
        Application->ProcessMessages();
        EXPECT_EQ(shared.facetCount, 6);
    });
    Application->ProcessMessages();

    EXPECT_EQ(shared.facetCount, 6);
    EXPECT_TRUE(SamePicture(shared.mainWindow->kaleidoscopeImage->Picture().Bitmap(), expected));
    EXPECT_TRUE(SourceView());
    EXPECT_EQ(shared.stopFlag, 0);
}

TEST_F(RenderCommand, SecondRenderInsideTheFirstLeavesItOneFurtherRow)
{
    // A square picture, so that the row r = 120.5 lands inside it.
    SetSource(NoisePicture(241, 241, 11));
    Choose(shared.mainWindow->loadSaveItem);
    loadSaveWindow->returnButton->Click();
    shared.mainWindow->wedgeTimer->SetEnabled(false);
    ASSERT_EQ(shared.mainWindow->kaleidoscopeImage->Height(), 241);
    const ReferencePicture expected = Expected();

    shared.mainWindow->kaleidoscopeItem->Action()->trigger();
    bool secondDone = false;
    WhenPumped([&] {
        shared.mainWindow->kaleidoscopeItem->Action()->trigger();
        Application->ProcessMessages();
        // The second render ran to its end inside this pump.
        EXPECT_EQ(shared.sweepR, 120.5f);
        EXPECT_TRUE(SourceView());
        secondDone = true;
    });
    Application->ProcessMessages();

    ASSERT_TRUE(secondDone);
    // The first render painted the row r = 120.5 and then ended.
    EXPECT_EQ(shared.sweepR, 121.0f);
    EXPECT_TRUE(SourceView());
    EXPECT_TRUE(shared.mainWindow->wedgeTimer->Enabled());
    EXPECT_EQ(shared.stopFlag, 0);
    // Inside that row's circle the picture is the second render's; on the
    // circle the further row shows.
    const Image* painted = shared.mainWindow->kaleidoscopeImage->Picture().Bitmap();
    ASSERT_NE(painted, nullptr);
    int insideDiffering = 0, rimDiffering = 0;
    for (int y = 0; y < 241; ++y)
        for (int x = 0; x < 241; ++x) {
            const bool differs
                = painted->canvas.GetPixel(x, y) != expected.rgb[std::size_t(y) * 241 + x];
            const int dx = x - 120, dy = y - 120;
            (dx * dx + dy * dy < 118 * 118 ? insideDiffering : rimDiffering) += differs;
        }
    EXPECT_EQ(insideDiffering, 0);
    EXPECT_GT(rimDiffering, 0);
}

TEST_F(RenderCommand, LoadSaveDuringARenderStopsItAndSwitchesWindows)
{
    const ReferencePicture expected = Expected(
        [](int pump, ReferenceRender& render) { render.stop = render.stop || pump == 1; });
    shared.mainWindow->kaleidoscopeItem->Action()->trigger();
    WhenPumped([&] {
        shared.mainWindow->loadSaveItem->Action()->trigger();
        Application->ProcessMessages();
        EXPECT_FALSE(shared.mainWindow->Visible());
        EXPECT_TRUE(loadSaveWindow->Visible());
        EXPECT_FALSE(shared.mainWindow->wedgeTimer->Enabled());
        EXPECT_EQ(shared.stopFlag, 1);
    });
    Application->ProcessMessages();

    EXPECT_TRUE(SamePicture(shared.mainWindow->kaleidoscopeImage->Picture().Bitmap(), expected));
    EXPECT_FALSE(shared.mainWindow->Visible());
    EXPECT_TRUE(loadSaveWindow->Visible());
    // The render's closing steps ran on the hidden main window.
    EXPECT_TRUE(shared.mainWindow->sourceImage->Visible());
    EXPECT_FALSE(shared.mainWindow->kaleidoscopeImage->Visible());
    EXPECT_TRUE(shared.mainWindow->wedgeTimer->Enabled());
    EXPECT_EQ(shared.stopFlag, 1);
}

TEST_F(RenderCommand, Xfer2SourceDuringARenderGivesTheRestOfTheRenderTheNewSource)
{
    // At the first pump kaleidoscopeImage holds the first 14 rows painted over black;
    // from then on the render reads that picture as its source.
    const ReferencePicture atThePump = Expected(
        [](int pump, ReferenceRender& render) { render.stop = render.stop || pump == 1; });
    const ReferencePicture fromTheOldSource = Expected();
    shared.mainWindow->kaleidoscopeItem->Action()->trigger();
    std::optional<Image> copied;
    WhenPumped([&] {
        shared.mainWindow->xfer2SourceItem->Action()->trigger();
        Application->ProcessMessages();
        ASSERT_NE(shared.mainWindow->sourceImage->Picture().Bitmap(), nullptr);
        copied.emplace(*shared.mainWindow->sourceImage->Picture().Bitmap());
    });
    Application->ProcessMessages();

    ASSERT_TRUE(copied.has_value());
    EXPECT_TRUE(SamePicture(&*copied, atThePump));
    // The render only read the new source, and went on painting its own.
    EXPECT_TRUE(SamePicture(shared.mainWindow->sourceImage->Picture().Bitmap(), atThePump));
    EXPECT_FALSE(SamePicture(shared.mainWindow->kaleidoscopeImage->Picture().Bitmap(), atThePump));
    EXPECT_FALSE(
        SamePicture(shared.mainWindow->kaleidoscopeImage->Picture().Bitmap(), fromTheOldSource));
    EXPECT_TRUE(SourceView());
    EXPECT_EQ(shared.stopFlag, 0);
}

TEST_F(RenderCommand, FailureReachesTheStandardDisplayAndSkipsTheClosingSteps)
{
    // A picture that holds no bitmap cannot be drawn on or read.
    class Drawing final : public TGraphic
    {
    public:
        int Width() const override { return 64; }
        int Height() const override { return 48; }
        std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<Drawing>(); }
    };
    shared.mainWindow->sourceImage->Picture().SetGraphic(std::make_unique<Drawing>());
    shared.mainWindow->wedgeTimer->SetEnabled(true);

    Choose(shared.mainWindow->kaleidoscopeItem);

    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "Can only modify an image if it contains a bitmap");
    EXPECT_TRUE(KaleidoscopeView());
    EXPECT_FALSE(shared.mainWindow->wedgeTimer->Enabled());
    EXPECT_EQ(shared.stopFlag, 0);
    // The kaleidoscope was cleared to black before the source was read.
    const Image* painted = shared.mainWindow->kaleidoscopeImage->Picture().Bitmap();
    ASSERT_NE(painted, nullptr);
    EXPECT_EQ(painted->canvas.GetPixel(120, 48), kBlack);
}

} // namespace
