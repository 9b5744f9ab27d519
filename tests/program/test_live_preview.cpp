// The live preview: the kaleidoscope of the wedge beside the source, kept in
// step with every change of the wedge without a Kaleidoscope command,
// rendered from the source without its outline, at full scale the
// Kaleidoscope command's picture, and never in the window's render state.

#include "common/picture_comparison.h"
#include "common/reference_kaleidoscope.h"
#include "common/sweep_fixture.h"
#include "main_window_fixture.h"
#include "test_load_save_window_fixture.h"
#include "windows/document.h"

#include "engine/preview_render.h"
#include "graphics/downscale.h"
#include "windows/main_view.h"

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

class LivePreview : public MainWindowFixture
{
protected:
    // A source picture that fits its half at actual size, shown live.
    void StartLive(int width = 200, int height = 150)
    {
        source = std::make_unique<Image>(NoisePicture(width, height, 11));
        SetSource(Image(*source));
        Start();
        // Ticks come only when a test asks for one.
        Doc().state.mainWindow->wedgeTimer->stop();
        Choose(Doc().state.mainWindow->liveAction);
        ASSERT_TRUE(Doc().view.live);
        ASSERT_TRUE(Doc().state.mainWindow->previewImage->Visible());
    }

    // Pointer input at a picture pixel of the source (at its zoom).
    QPoint SourcePoint(int x, int y) const
    {
        const PictureView* image = Doc().state.mainWindow->sourceImage;
        return QPoint(image->Left() + x * image->ShownWidth() / image->Width(),
            image->Top() + y * image->ShownHeight() / image->Height());
    }
    void MoveTo(int x, int y)
    {
        const QPoint at = SourcePoint(x, y);
        QTest::mouseMove(Doc().state.mainWindow->windowHandle(),
            InWindow(Doc().state.mainWindow, at.x(), at.y()));
    }
    void Press(int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint at = SourcePoint(x, y);
        PressAt(Doc().state.mainWindow, at.x(), at.y(), button);
    }
    void Release(int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint at = SourcePoint(x, y);
        ReleaseAt(Doc().state.mainWindow, at.x(), at.y(), button);
    }
    // Off the source picture, over the window's empty area below it.
    void Leave()
    {
        QTest::mouseMove(Doc().state.mainWindow->windowHandle(),
            InWindow(Doc().state.mainWindow, 4,
                Doc().state.mainWindow->sourceImage->Top()
                    + Doc().state.mainWindow->sourceImage->ShownHeight() + 20));
    }

    // The kaleidoscope of the source as loaded (without any outline), by
    // the independent model, at full scale.
    ReferencePicture Expected(float apexX, float apexY) const
    {
        ReferencePicture target { source->Width(), source->Height(),
            std::vector<std::uint32_t>(
                std::size_t(source->Width()) * std::size_t(source->Height())) };
        ReferenceRender render;
        render.apexX = apexX;
        render.apexY = apexY;
        render.turn = Doc().state.rotation;
        render.facets = Doc().state.facetCount;
        ReferenceKaleidoscope(ReferenceOf(*source), target, render);
        return target;
    }
    // The preview once the worker painting it is done.
    static const Image* Preview()
    {
        EXPECT_TRUE(WaitForLivePreview());
        return Doc().state.mainWindow->previewImage->Picture().Bitmap();
    }

    std::unique_ptr<Image> source;
};

TEST_F(LivePreview, AtFullScaleItIsTheKaleidoscopeCommandsPicture)
{
    StartLive();
    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Zoom(), 1);
    // The pair side by side in the middle of the window.
    const int left = Doc().state.mainWindow->sourceImage->Left();
    EXPECT_EQ(Doc().state.mainWindow->previewImage->Left(), left + 200 + 8);
    EXPECT_EQ(left, (Doc().state.mainWindow->ClientWidth() - 408) / 2);
    EXPECT_EQ(
        Doc().state.mainWindow->previewImage->Top(), Doc().state.mainWindow->sourceImage->Top());
    // Apex at (70, 60), 12 facets, turned; the outline parked where the
    // wedge does not reach, and the pointer off the picture.
    MoveTo(70, 60);
    Press(70, 60);
    Release(70, 60);
    MoveTo(10, 140);
    Leave();
    Choose(Doc().state.mainWindow->facetAction(12));
    Doc().state.rotation = 0.3f;
    PumpMessages();
    const Image preview(*Preview());
    EXPECT_TRUE(SamePicture(&preview, Expected(70, 60)));

    Choose(Doc().state.mainWindow->kaleidoscopeAction);

    EXPECT_TRUE(SamePicture(
        Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap(), ReferenceOf(preview)));
    EXPECT_TRUE(Doc().state.mainWindow->previewImage->Visible())
        << "the render returns to the live view";
}

TEST_F(LivePreview, EveryChangeOfTheWedgeUpdatesItWithoutARender)
{
    StartLive();
    const std::vector<std::uint32_t> kaleidoscope
        = PixelsOf(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap());
    const auto expectPreview = [&](const char* what, float apexX, float apexY) {
        EXPECT_TRUE(SamePicture(Preview(), Expected(apexX, apexY))) << what;
        EXPECT_FALSE(RenderRunning(*Doc().state.mainWindow)) << what;
        EXPECT_EQ(
            PixelsOf(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap()), kaleidoscope)
            << what;
    };

    // While the pointer is over the source, the preview shows the wedge at
    // the pointer, where the outline stands (drawn into the source, and
    // left out of the preview).
    MoveTo(50, 40);
    expectPreview("move", 50, 40);
    MoveTo(120, 90);
    expectPreview("another move", 120, 90);
    Press(60, 45);
    expectPreview("press", 60, 45);
    Release(60, 45);
    Leave();
    expectPreview("pointer gone: the pressed apex", 60, 45);

    MoveTo(60, 45);
    Press(60, 45, Qt::RightButton);
    Dispatch([] { Doc().state.mainWindow->onWedgeTimerTick(); });
    Dispatch([] { Doc().state.mainWindow->onWedgeTimerTick(); });
    ASSERT_GT(Doc().state.rotation, 0.1f);
    expectPreview("turning ticks", 60, 45);
    Release(60, 45, Qt::RightButton);

    QTest::keyClick(Doc().state.mainWindow, Qt::Key_BracketRight);
    PumpMessages();
    ASSERT_EQ(Doc().state.facetCount, 16);
    expectPreview("facet count", 60, 45);
    Choose(Doc().state.mainWindow->facetAction(6));
    expectPreview("facet menu", 60, 45);
    EXPECT_TRUE(failures.empty());
}

TEST_F(LivePreview, AWorkerPaintsItAndItEndsAtTheLastWedge)
{
    StartLive();
    Leave();
    ASSERT_TRUE(WaitForLivePreview());
    // The move's handler returns before the preview is painted: a worker
    // paints it while the window goes on.
    MoveTo(50, 40);
    EXPECT_TRUE(LivePreviewPainting());
    // Moves made while it paints are not lost: the preview that shows in
    // the end is the last move's.
    MoveTo(90, 70);
    MoveTo(120, 90);
    EXPECT_TRUE(SamePicture(Preview(), Expected(120, 90)));
    EXPECT_FALSE(LivePreviewPainting());
    EXPECT_TRUE(failures.empty());
}

TEST_F(LivePreview, ShrunkItIsRenderedFromTheFittedSourceWithTheApexScaled)
{
    StartLive(1600, 1200);
    const PictureView* image = Doc().state.mainWindow->sourceImage;
    ASSERT_LT(image->Zoom(), 1);
    const Image* preview = Preview();
    ASSERT_NE(preview, nullptr);
    // The preview is as large as the source is shown; the two stand beside
    // or above each other, apart, both inside the view.
    EXPECT_EQ(preview->Width(), image->ShownWidth());
    EXPECT_EQ(preview->Height(), image->ShownHeight());
    const PictureView* shownPreview = Doc().state.mainWindow->previewImage;
    EXPECT_TRUE(shownPreview->Left() >= image->Left() + image->ShownWidth()
        || shownPreview->Top() >= image->Top() + image->ShownHeight());
    EXPECT_GE(image->Left(), 0);
    EXPECT_GE(image->Top(), 0);
    EXPECT_LE(shownPreview->Left() + preview->Width(), Doc().state.mainWindow->ClientWidth());
    EXPECT_LE(shownPreview->Top() + preview->Height(), Doc().state.mainWindow->ClientHeight());

    MoveTo(900, 700);
    // The picture pixel under the screen pixel pointed at.
    const float apexX = Doc().state.pointerX;
    const float apexY = Doc().state.pointerY;
    ASSERT_NEAR(apexX, 900, 4);
    ASSERT_NEAR(apexY, 700, 4);
    Image fitted(preview->Width(), preview->Height());
    ShrinkByAveraging(*source, fitted, Rect(0, 0, fitted.Width(), fitted.Height()));
    Image expected(preview->Width(), preview->Height());
    RenderState own;
    RenderScaledKaleidoscope(own,
        Wedge { apexX, apexY, Doc().state.rotation, Doc().state.facetCount },
        double(fitted.Width()) / 1600, double(fitted.Height()) / 1200, fitted, expected);
    EXPECT_TRUE(SamePicture(Preview(), ReferenceOf(expected)));
}

TEST_F(LivePreview, ShowSourceDuringARenderStopsItAndThePreviewFollowsTheWedge)
{
    StartLive();
    Leave();
    Doc().state.centerX = 80;
    Doc().state.centerY = 70;
    Doc().state.mainWindow->onKaleidoscopeClicked();
    ASSERT_TRUE(RenderRunning(*Doc().state.mainWindow));
    // The live view shown again while the render runs: it stops, and the
    // preview renders the wedge as it is now.
    Doc().state.mainWindow->onShowSourceClicked();
    Doc().state.facetCount = 8; // a new count, so the preview renders anew
    PumpMessages();
    EXPECT_FALSE(RenderRunning(*Doc().state.mainWindow));
    EXPECT_TRUE(Doc().state.mainWindow->previewImage->Visible());
    EXPECT_EQ(Doc().state.stopFlag, 1) << "ShowSource's stop, not the preview's";
    EXPECT_TRUE(SamePicture(Preview(), Expected(80, 70)));
}

TEST_F(LivePreview, OffAgainTheWindowShowsTodaysViews)
{
    StartLive();
    Choose(Doc().state.mainWindow->liveAction);
    EXPECT_FALSE(Doc().view.live);
    EXPECT_FALSE(Doc().state.mainWindow->liveAction->isChecked());
    EXPECT_FALSE(Doc().state.mainWindow->previewImage->Visible());
    EXPECT_TRUE(SourceView());
    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Zoom(), 1);
    EXPECT_EQ(Doc().state.mainWindow->sourceImage->geometry(),
        QRect((Doc().state.mainWindow->ClientWidth() - 200) / 2,
            (Doc().state.mainWindow->ClientHeight() - 150) / 2, 200, 150));
    QTest::keyClick(Doc().state.mainWindow, Qt::Key_L, Qt::ControlModifier);
    PumpMessages();
    EXPECT_TRUE(Doc().state.mainWindow->previewImage->Visible());
    EXPECT_TRUE(Doc().state.mainWindow->liveAction->isChecked());
}

} // namespace
