// The main window's views at a zoom: a large picture fitted when loaded, a
// small one at actual size, both in the middle of the view; the zoom
// commands and keys; Ctrl and the wheel about the pointer; presses at the
// picture pixel pointed at; the wedge's marks at every zoom; and the status
// bar.

#include "common/sweep_fixture.h"
#include "main_window_fixture.h"
#include "test_load_save_window_fixture.h"
#include "windows/document.h"

#include "windows/main_view.h"
#include "windows/zoom.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QStatusBar>
#include <QWheelEvent>

#include <cmath>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

class MainWindowView : public MainWindowFixture
{
protected:
    // Loads a picture as the Load/Save window's Load does.
    void Load(Image picture)
    {
        Choose(Doc().state.mainWindow->loadSaveAction);
        SetSource(std::move(picture));
        Doc().state.mainWindow->newSourceLoaded = true;
        Doc().loadSaveWindow->returnButton->click();
        PumpUntil([] { return Doc().state.mainWindow->isActiveWindow(); });
        PumpMessages();
    }

    static PictureView* Source() { return Doc().state.mainWindow->sourceImage; }
    static QWindow* Window() { return Doc().state.mainWindow->windowHandle(); }
    // Where the screen pixel at (x, y) of the shown source is, in the window.
    static QPoint OnSource(int x, int y)
    {
        return InWindow(Doc().state.mainWindow, Source()->Left() + x, Source()->Top() + y);
    }
    static std::string Panel(int index)
    {
        return Doc().state.mainWindow->statusBar->PanelText(index);
    }
    // A dark picture of one colour, on which the wedge's marks show bright.
    static Image Dark(int width, int height)
    {
        Image dark(width, height);
        dark.canvas.Brush.Color = kDark;
        dark.canvas.FillRect(Rect(0, 0, width, height));
        return dark;
    }
    static constexpr Colour kDark = 0x101010;
};

TEST_F(MainWindowView, ALargePictureIsFittedWhenLoadedASmallOneShownAtActualSize)
{
    Start();
    Load(Image(2400, 1800));
    const int roomWidth = Doc().state.mainWindow->ClientWidth();
    const int roomHeight = Doc().state.mainWindow->ClientHeight();
    EXPECT_LT(Source()->Zoom(), 1);
    EXPECT_EQ(Source()->Width(), 2400) << "the control keeps the picture's size";
    EXPECT_LE(Source()->Left() + Source()->ShownWidth(), roomWidth);
    EXPECT_LE(Source()->Top() + Source()->ShownHeight(), roomHeight);
    // The kaleidoscope view shows its picture whole as well.
    Choose(Doc().state.mainWindow->showKaleidAction);
    EXPECT_EQ(Doc().state.mainWindow->kaleidoscopeImage->Zoom(), Source()->Zoom());
    EXPECT_LE(Doc().state.mainWindow->kaleidoscopeImage->Left()
            + Doc().state.mainWindow->kaleidoscopeImage->ShownWidth(),
        roomWidth);
    EXPECT_LE(Doc().state.mainWindow->kaleidoscopeImage->Top()
            + Doc().state.mainWindow->kaleidoscopeImage->ShownHeight(),
        roomHeight);
    Choose(Doc().state.mainWindow->showSourceAction);

    Load(Image(120, 90));
    EXPECT_EQ(Source()->Zoom(), 1);
    // In the middle of the view, the kaleidoscope view's picture at the
    // same place.
    const QRect middle((Doc().state.mainWindow->ClientWidth() - 120) / 2,
        (Doc().state.mainWindow->ClientHeight() - 90) / 2, 120, 90);
    EXPECT_EQ(Source()->geometry(), middle);
    EXPECT_EQ(Doc().state.mainWindow->kaleidoscopeImage->geometry(), middle);
    EXPECT_EQ(Panel(0), "120 \u00d7 90");
    EXPECT_EQ(Panel(1), "Zoom 100%");
}

TEST_F(MainWindowView, APressOnAShrunkPictureFixesTheApexOnThePixelPointedAt)
{
    Start();
    Load(Image(2400, 1800));
    ASSERT_LT(Source()->Zoom(), 1);
    const int middleX = Source()->ShownWidth() / 2;
    const int middleY = Source()->ShownHeight() / 2;
    QTest::mouseMove(Window(), OnSource(middleX, middleY));
    QTest::mouseClick(Window(), Qt::LeftButton, {}, OnSource(middleX, middleY));
    EXPECT_EQ(Doc().state.centerX, 1200);
    EXPECT_EQ(Doc().state.centerY, 900);
    EXPECT_EQ(Panel(3), "Apex 1200, 900");
    // One screen pixel further is the picture pixel that screen pixel
    // stands for.
    QTest::mouseClick(Window(), Qt::LeftButton, {}, OnSource(middleX + 1, middleY - 1));
    EXPECT_EQ(Doc().state.centerX, PictureOffset(middleX + 1, 2400, Source()->ShownWidth()));
    EXPECT_EQ(Doc().state.centerY, PictureOffset(middleY - 1, 1800, Source()->ShownHeight()));
    EXPECT_GT(Doc().state.centerX, 1200);
    EXPECT_LT(Doc().state.centerY, 900);
}

// Shrunk, the view marks the wedge over the picture: two edges from the
// pointer at least 60 screen pixels long, drawn complementing what is
// shown; the picture's own pixels hold only the outline of 40 pixels.
TEST_F(MainWindowView, TheOutlineStaysVisibleWhenShrunkAndThePictureKeepsItsPixels)
{
    Start();
    Load(Dark(2400, 1800));
    Choose(Doc().state.mainWindow->actualSizeAction);
    for (int step = 0; step < 4; ++step)
        Choose(Doc().state.mainWindow->zoomOutAction);
    ASSERT_DOUBLE_EQ(Source()->Zoom(), 0.25);
    Doc().state.mainWindow->wedgeTimer->stop();
    // Shrunk this far the picture fits the view: nothing is scrolled, and
    // the pointer's place on the picture is its place on the shown picture.
    const QPoint pointer(100, 100);
    QTest::mouseMove(Window(), OnSource(pointer.x(), pointer.y()));
    PumpMessages();
    const QImage shown = Source()->grab().toImage();
    const WedgeMark& mark = Source()->Mark();
    ASSERT_TRUE(mark.outlineShown);
    EXPECT_EQ(mark.tipX, PictureOffset(pointer.x(), 2400, Source()->ShownWidth()));
    // Every bright screen pixel lies on one of two lines from the pointer.
    int bright = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            if (qGray(shown.pixel(x, y)) < 0x80)
                continue;
            ++bright;
            const double dx = x - pointer.x();
            const double dy = y - pointer.y();
            double nearest = std::hypot(dx, dy);
            for (const double angle : { mark.baseAngle, mark.leadAngle }) {
                const double along = dx * std::cos(angle) + dy * std::sin(angle);
                if (along >= 0)
                    nearest
                        = std::min(nearest, std::abs(dy * std::cos(angle) - dx * std::sin(angle)));
            }
            EXPECT_LE(nearest, 1.5) << x << ", " << y;
        }
    EXPECT_GE(bright, 100);
    // Along the base edge (the pointer's row, rotation 0): 60 screen
    // pixels, then the dark picture.
    for (int x = pointer.x() + 3; x < pointer.x() + 59; ++x)
        EXPECT_GE(qGray(shown.pixel(x, pointer.y())), 0x10 + 0x80) << x;
    EXPECT_LE(qGray(shown.pixel(pointer.x() + 64, pointer.y())), 0x20);
    // The source holds exactly its own pixels but for the outline's two
    // lines of 40 pixels.
    long changed = 0;
    const Image* held = Source()->Picture().Bitmap();
    for (int y = 0; y < 1800; ++y)
        for (int x = 0; x < 2400; ++x)
            changed += held->canvas.GetPixel(x, y) != kDark;
    EXPECT_GT(changed, 40);
    EXPECT_LE(changed, 80);
}

// At actual size and above the picture's pixels show the edges; the view
// marks the tip's pixel, which the two edges leave as it was.
TEST_F(MainWindowView, TheTipPixelIsMarkedWhenEnlarged)
{
    Start();
    Load(Dark(300, 200));
    Doc().state.mainWindow->wedgeTimer->stop();
    for (const double zoom : { 1.0, 3.0 }) {
        while (Source()->Zoom() < zoom)
            Choose(Doc().state.mainWindow->zoomInAction);
        ASSERT_DOUBLE_EQ(Source()->Zoom(), zoom);
        // The middle of picture pixel (50, 40) as shown (OnSource's client
        // area coordinates take the scrolling into account themselves).
        const int half = static_cast<int>(zoom / 2);
        QTest::mouseMove(Window(),
            OnSource(static_cast<int>(50 * zoom) + half, static_cast<int>(40 * zoom) + half));
        PumpMessages();
        ASSERT_EQ(Source()->Mark().tipX, 50);
        EXPECT_EQ(Source()->Picture().Bitmap()->canvas.GetPixel(50, 40), kDark)
            << "the picture's tip pixel stays";
        const QImage shown = Source()->grab().toImage();
        EXPECT_GE(
            qGray(shown.pixel(static_cast<int>(50 * zoom), static_cast<int>(40 * zoom))), 0x80)
            << zoom;
    }
}

// Away from the source picture, the view marks the apex a press fixed.
TEST_F(MainWindowView, TheFixedApexIsMarkedWhileThePointerIsAway)
{
    Start();
    Load(Image(300, 200));
    Doc().state.mainWindow->wedgeTimer->stop();
    QTest::mouseMove(Window(), OnSource(120, 80));
    QTest::mouseClick(Window(), Qt::LeftButton, {}, OnSource(120, 80));
    EXPECT_FALSE(Source()->Mark().apexShown) << "the outline at the pointer shows";
    QTest::mouseMove(Window(), InWindow(Doc().state.mainWindow, 2, 2));
    PumpUntil([] { return Source()->Mark().apexShown; });
    EXPECT_TRUE(Source()->Mark().apexShown);
    EXPECT_EQ(Source()->Mark().apexX, 120);
    EXPECT_EQ(Source()->Mark().apexY, 80);
    // A white picture shows the ring dark, kApexRingRadius from the apex
    // (looked at left of and above it, away from the outline's edges, which
    // run to the right and down from there).
    const QImage shown = Source()->grab().toImage();
    EXPECT_LT(qGray(shown.pixel(120 - kApexRingRadius, 80)), 0x80);
    EXPECT_LT(qGray(shown.pixel(120, 80 - kApexRingRadius)), 0x80);
    EXPECT_GT(qGray(shown.pixel(120 - kApexRingRadius - 3, 80)), 0x80);
    EXPECT_GT(qGray(shown.pixel(120 - kApexRingRadius + 3, 80)), 0x80);
}

// A fitted picture stands in the middle of the view, in both views at the
// same place; Actual Size keeps the picture point in the view's middle there.
TEST_F(MainWindowView, AFittedPictureIsCentredAndActualSizeKeepsTheMiddle)
{
    Start();
    Load(Image(1500, 1200));
    ASSERT_LT(Source()->Zoom(), 1);
    const int roomWidth = Doc().state.mainWindow->ClientWidth();
    const int roomHeight = Doc().state.mainWindow->ClientHeight();
    EXPECT_LE(std::abs(2 * Source()->Left() + Source()->ShownWidth() - roomWidth), 1);
    EXPECT_LE(std::abs(2 * Source()->Top() + Source()->ShownHeight() - roomHeight), 1);
    const QRect placed = Source()->geometry();
    Choose(Doc().state.mainWindow->showKaleidAction);
    EXPECT_EQ(Doc().state.mainWindow->kaleidoscopeImage->geometry(), placed);
    Choose(Doc().state.mainWindow->showSourceAction);

    const int middleX = roomWidth / 2;
    const int middleY = roomHeight / 2;
    const int pictureX = PictureOffset(middleX - Source()->Left(), 1500, Source()->ShownWidth());
    const int pictureY = PictureOffset(middleY - Source()->Top(), 1200, Source()->ShownHeight());
    QTest::keyClick(Doc().state.mainWindow, Qt::Key_1, Qt::ControlModifier);
    PumpUntil([] { return Source()->Zoom() == 1; });
    const int nowX = Doc().state.mainWindow->ClientWidth() / 2
        + Doc().state.mainWindow->ScrollLeft() - Source()->Left();
    const int nowY = Doc().state.mainWindow->ClientHeight() / 2
        + Doc().state.mainWindow->ScrollTop() - Source()->Top();
    EXPECT_NEAR(nowX, pictureX, 2);
    EXPECT_NEAR(nowY, pictureY, 2);
}

// Live: the pair centred, filling the view across (or down).
TEST_F(MainWindowView, LivesPairIsCentredAndFillsTheView)
{
    Start();
    for (const QSize size : { QSize(4000, 3000), QSize(3000, 600) }) {
        Load(Image(size.width(), size.height()));
        if (!Doc().view.live)
            Choose(Doc().state.mainWindow->liveAction);
        PumpMessages();
        const QRect source = Source()->geometry();
        const QRect preview = Doc().state.mainWindow->previewImage->geometry();
        const QRect pair = source.united(preview);
        const int roomWidth = Doc().state.mainWindow->ClientWidth();
        const int roomHeight = Doc().state.mainWindow->ClientHeight();
        EXPECT_LE(std::abs(2 * pair.left() + pair.width() - roomWidth), 1) << size.width();
        EXPECT_LE(std::abs(2 * pair.top() + pair.height() - roomHeight), 1) << size.width();
        EXPECT_TRUE(pair.width() >= roomWidth * 0.9 || pair.height() >= roomHeight * 0.85)
            << pair.width() << " x " << pair.height();
        EXPECT_FALSE(source.intersects(preview));
        EXPECT_EQ(source.size(), preview.size());
    }
}

TEST_F(MainWindowView, ZoomCommandsAnswerTheirKeys)
{
    Start();
    Load(Image(1500, 1000));
    const double fitted = Source()->Zoom();
    ASSERT_LT(fitted, 1);
    struct Step
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double zoom;
        const char* shown;
    };
    const Step steps[] = {
        { Qt::Key_1, Qt::ControlModifier, 1, "Zoom 100%" },
        { Qt::Key_Plus, Qt::ControlModifier, 1.5, "Zoom 150%" },
        { Qt::Key_Equal, Qt::ControlModifier, 2, "Zoom 200%" },
        { Qt::Key_Minus, Qt::ControlModifier, 1.5, "Zoom 150%" },
        { Qt::Key_0, Qt::ControlModifier, fitted, nullptr },
    };
    for (const Step& step : steps) {
        QTest::keyClick(Doc().state.mainWindow, step.key, step.modifiers);
        // Scroll bars that go or come resize the room a fit takes.
        PumpUntil([&] { return Source()->Zoom() == step.zoom; });
        EXPECT_DOUBLE_EQ(Source()->Zoom(), step.zoom) << step.key;
        EXPECT_EQ(Doc().state.mainWindow->kaleidoscopeImage->Zoom(), Source()->Zoom());
        EXPECT_EQ(Source()->Width(), 1500);
        if (step.shown) {
            EXPECT_EQ(Panel(1), step.shown);
        }
    }
    // The menu does the same.
    Choose(Doc().state.mainWindow->zoomOutAction);
    EXPECT_DOUBLE_EQ(Source()->Zoom(), ZoomOutFrom(fitted));
}

TEST_F(MainWindowView, CtrlAndTheWheelZoomAboutThePointer)
{
    Start();
    Load(Image(1500, 1200));
    Choose(Doc().state.mainWindow->actualSizeAction);
    Doc().state.mainWindow->ScrollTo(200, 150);
    const QPoint client(
        300 + Doc().state.mainWindow->ScrollLeft(), 200 + Doc().state.mainWindow->ScrollTop());
    const int pixelX = client.x() - Source()->Left();
    const int pixelY = client.y() - Source()->Top();
    ASSERT_EQ(
        Doc().state.mainWindow->childAt(InWindow(Doc().state.mainWindow, client.x(), client.y())),
        Source());
    // The picture control leaves the wheel to the form's client area (the
    // window system passes it on; a test's event is not passed on).
    QWheelEvent turn(QPointF(client),
        Doc().state.mainWindow->ClientArea()->mapToGlobal(QPointF(client)), {}, { 0, 120 },
        Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Doc().state.mainWindow->ClientArea(), &turn);
    PumpMessages();

    EXPECT_DOUBLE_EQ(Source()->Zoom(), 1.5);
    // The same window point shows the same picture pixel, give or take the
    // one screen pixel that 1.5 screen pixels a picture pixel leave.
    const int shownX = 300 + Doc().state.mainWindow->ScrollLeft() - Source()->Left();
    const int shownY = 200 + Doc().state.mainWindow->ScrollTop() - Source()->Top();
    EXPECT_NEAR(PictureOffset(shownX, 1500, Source()->ShownWidth()), pixelX, 1);
    EXPECT_NEAR(PictureOffset(shownY, 1200, Source()->ShownHeight()), pixelY, 1);
}

TEST_F(MainWindowView, TheStatusBarTellsSizeZoomPointerAndApexAndShowsARendersProgress)
{
    Start();
    Load(NoisePicture(300, 200, 3));
    Doc().state.mainWindow->wedgeTimer->stop();
    QTest::mouseMove(Window(), OnSource(40, 30));
    QTest::mouseClick(Window(), Qt::LeftButton, {}, OnSource(25, 35));
    EXPECT_EQ(Panel(0), "300 \u00d7 200");
    EXPECT_EQ(Panel(1), "Zoom 100%");
    EXPECT_EQ(Panel(2), "Pointer 25, 35");
    EXPECT_EQ(Panel(3), "Apex 25, 35");
    EXPECT_EQ(Panel(4), "14 facets");
    EXPECT_EQ(Panel(5), "Angle 0.0\u00b0");
    Doc().state.rotation = -3.14159265f / 2;
    PumpMessages();
    EXPECT_EQ(Panel(5), "Angle 270.0\u00b0");
    EXPECT_FALSE(Doc().state.mainWindow->statusBar->ProgressVisible());
    // Below the pictures, never over them.
    const QWidget* viewport = Doc().state.mainWindow->ClientArea()->parentWidget();
    EXPECT_LE(viewport->mapTo(Doc().state.mainWindow, QPoint(0, viewport->height())).y(),
        Doc().state.mainWindow->statusBar->geometry().top());

    Doc().state.mainWindow->onKaleidoscopeClicked();
    PumpMessages();
    ASSERT_TRUE(RenderRunning(*Doc().state.mainWindow));
    EXPECT_TRUE(Doc().state.mainWindow->statusBar->ProgressVisible());
    EXPECT_EQ(Doc().state.mainWindow->statusBar->ButtonCaption(), "Stop (Esc)");
    Doc().state.mainWindow->statusBar->ClickButton();
    EXPECT_FALSE(RenderRunning(*Doc().state.mainWindow)) << "the button stopped the render";
    EXPECT_EQ(Doc().state.stopFlag, 1);
    PumpMessages();
    EXPECT_FALSE(Doc().state.mainWindow->statusBar->ProgressVisible());
}

} // namespace
