// The main window's views at a zoom: a large picture fitted when loaded, a
// small one where and as it always was; the zoom commands and keys; Ctrl
// and the wheel about the pointer; presses at the picture pixel pointed
// at; the outline visible when shrunk; and the status bar.

#include "common/sweep_fixture.h"
#include "main_window_fixture.h"
#include "test_load_save_window_fixture.h"

#include "main_view.h"
#include "zoom.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QStatusBar>
#include <QWheelEvent>

using namespace zentriscal;
using namespace zentriscal::testing;

namespace {

class MainWindowView : public MainWindowFixture
{
protected:
    // Loads a picture as the Load/Save window's Load does.
    void Load(TBitmap picture)
    {
        Choose(shared.mainWindow->loadSaveItem);
        SetSource(std::move(picture));
        shared.mainWindow->newSourceLoaded = true;
        loadSaveWindow->returnButton->Click();
        PumpUntil([] { return shared.mainWindow->Window()->isActiveWindow(); });
        Application->ProcessMessages();
    }

    static TImage* Source() { return shared.mainWindow->sourceImage; }
    static QWindow* Window() { return shared.mainWindow->Window()->windowHandle(); }
    // Where the screen pixel at (x, y) of the shown source is, in the window.
    static QPoint OnSource(int x, int y)
    {
        return InWindow(shared.mainWindow, Source()->Left() + x, Source()->Top() + y);
    }
    static std::string Panel(int index) { return shared.mainWindow->statusBar->PanelText(index); }
};

TEST_F(MainWindowView, ALargePictureIsFittedWhenLoadedASmallOneShownAtActualSize)
{
    Start();
    Load(TBitmap(2400, 1800));
    const int roomWidth = shared.mainWindow->ClientWidth();
    const int roomHeight = shared.mainWindow->ClientHeight();
    EXPECT_LT(Source()->Zoom(), 1);
    EXPECT_EQ(Source()->Width(), 2400) << "the control keeps the picture's size";
    EXPECT_LE(Source()->Left() + Source()->ShownWidth(), roomWidth);
    EXPECT_LE(Source()->Top() + Source()->ShownHeight(), roomHeight);
    // The kaleidoscope view shows its picture whole as well.
    Choose(shared.mainWindow->showKaleidItem);
    EXPECT_EQ(shared.mainWindow->kaleidoscopeImage->Zoom(), Source()->Zoom());
    EXPECT_LE(shared.mainWindow->kaleidoscopeImage->Left()
            + shared.mainWindow->kaleidoscopeImage->ShownWidth(),
        roomWidth);
    EXPECT_LE(shared.mainWindow->kaleidoscopeImage->Top()
            + shared.mainWindow->kaleidoscopeImage->ShownHeight(),
        roomHeight);
    Choose(shared.mainWindow->showSourceItem);

    Load(TBitmap(120, 90));
    EXPECT_EQ(Source()->Zoom(), 1);
    EXPECT_EQ(Source()->Widget()->geometry(), QRect(8, 1, 120, 90));
    EXPECT_EQ(shared.mainWindow->kaleidoscopeImage->Widget()->geometry(), QRect(24, 24, 120, 90));
    EXPECT_EQ(Panel(0), "120 \u00d7 90");
    EXPECT_EQ(Panel(1), "Zoom 100%");
}

TEST_F(MainWindowView, APressOnAShrunkPictureFixesTheApexOnThePixelPointedAt)
{
    Start();
    Load(TBitmap(2400, 1800));
    ASSERT_LT(Source()->Zoom(), 1);
    const int middleX = Source()->ShownWidth() / 2;
    const int middleY = Source()->ShownHeight() / 2;
    QTest::mouseMove(Window(), OnSource(middleX, middleY));
    QTest::mouseClick(Window(), Qt::LeftButton, {}, OnSource(middleX, middleY));
    EXPECT_EQ(shared.centerX, 1200);
    EXPECT_EQ(shared.centerY, 900);
    EXPECT_EQ(Panel(3), "Apex 1200, 900");
    // One screen pixel further is the picture pixel that screen pixel
    // stands for.
    QTest::mouseClick(Window(), Qt::LeftButton, {}, OnSource(middleX + 1, middleY - 1));
    EXPECT_EQ(shared.centerX, PictureOffset(middleX + 1, 2400, Source()->ShownWidth()));
    EXPECT_EQ(shared.centerY, PictureOffset(middleY - 1, 1800, Source()->ShownHeight()));
    EXPECT_GT(shared.centerX, 1200);
    EXPECT_LT(shared.centerY, 900);
}

TEST_F(MainWindowView, TheOutlineStaysVisibleWhenShrunkAndThePictureKeepsItsPixels)
{
    Start();
    TBitmap dark(2400, 1800);
    dark.Canvas.Brush.Color = 0x101010;
    dark.Canvas.FillRect(Rect(0, 0, 2400, 1800));
    Load(TBitmap(dark));
    const double zoom = Source()->Zoom();
    ASSERT_LT(zoom, 0.5);
    QTest::mouseMove(Window(), OnSource(100, 100));
    Application->ProcessMessages();
    const QImage shown = Source()->Widget()->grab().toImage();
    // The base edge runs 40 picture pixels to the right of the pointer,
    // along the pointer's row: shown as one bright screen pixel after
    // another on the dark picture.
    const int reach = static_cast<int>(40 * zoom);
    ASSERT_GE(reach, 4);
    // (Near the apex the lead edge covers the same pixels again.)
    for (int x = 103; x < 100 + reach - 1; ++x)
        EXPECT_GE(qGray(shown.pixel(x, 100)), 0x10 + 0x80) << x;
    EXPECT_LE(qGray(shown.pixel(100 + reach + 3, 100)), 0x20);
    // The source holds exactly its own pixels but for the outline's two
    // lines of 40 pixels.
    long changed = 0;
    const TBitmap* held = Source()->Picture().Bitmap();
    for (int y = 0; y < 1800; ++y)
        for (int x = 0; x < 2400; ++x)
            changed += held->Canvas.GetPixel(x, y) != 0x101010;
    EXPECT_GT(changed, 40);
    EXPECT_LE(changed, 80);
}

TEST_F(MainWindowView, ZoomCommandsAnswerTheirKeys)
{
    Start();
    Load(TBitmap(1500, 1000));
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
        QTest::keyClick(shared.mainWindow->Window(), step.key, step.modifiers);
        // Scroll bars that go or come resize the room a fit takes.
        PumpUntil([&] { return Source()->Zoom() == step.zoom; });
        EXPECT_DOUBLE_EQ(Source()->Zoom(), step.zoom) << step.key;
        EXPECT_EQ(shared.mainWindow->kaleidoscopeImage->Zoom(), Source()->Zoom());
        EXPECT_EQ(Source()->Width(), 1500);
        if (step.shown) {
            EXPECT_EQ(Panel(1), step.shown);
        }
    }
    // The menu does the same.
    Choose(shared.mainWindow->zoomOutItem);
    EXPECT_DOUBLE_EQ(Source()->Zoom(), ZoomOutFrom(fitted));
}

TEST_F(MainWindowView, CtrlAndTheWheelZoomAboutThePointer)
{
    Start();
    Load(TBitmap(1500, 1200));
    Choose(shared.mainWindow->actualSizeItem);
    shared.mainWindow->ScrollTo(200, 150);
    const QPoint client(
        300 + shared.mainWindow->ScrollLeft(), 200 + shared.mainWindow->ScrollTop());
    const int pixelX = client.x() - Source()->Left();
    const int pixelY = client.y() - Source()->Top();
    ASSERT_EQ(
        shared.mainWindow->Window()->childAt(InWindow(shared.mainWindow, client.x(), client.y())),
        Source()->Widget());
    // The picture control leaves the wheel to the form's client area (the
    // window system passes it on; a test's event is not passed on).
    QWheelEvent turn(QPointF(client), shared.mainWindow->ClientArea()->mapToGlobal(QPointF(client)),
        {}, { 0, 120 }, Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(shared.mainWindow->ClientArea(), &turn);
    Application->ProcessMessages();

    EXPECT_DOUBLE_EQ(Source()->Zoom(), 1.5);
    // The same window point shows the same picture pixel, give or take the
    // one screen pixel that 1.5 screen pixels a picture pixel leave.
    const int shownX = 300 + shared.mainWindow->ScrollLeft() - Source()->Left();
    const int shownY = 200 + shared.mainWindow->ScrollTop() - Source()->Top();
    EXPECT_NEAR(PictureOffset(shownX, 1500, Source()->ShownWidth()), pixelX, 1);
    EXPECT_NEAR(PictureOffset(shownY, 1200, Source()->ShownHeight()), pixelY, 1);
}

TEST_F(MainWindowView, TheStatusBarTellsSizeZoomPointerAndApexAndShowsARendersProgress)
{
    Start();
    Load(NoisePicture(300, 200, 3));
    shared.mainWindow->wedgeTimer->SetEnabled(false);
    QTest::mouseMove(Window(), OnSource(40, 30));
    QTest::mouseClick(Window(), Qt::LeftButton, {}, OnSource(25, 35));
    EXPECT_EQ(Panel(0), "300 \u00d7 200");
    EXPECT_EQ(Panel(1), "Zoom 100%");
    EXPECT_EQ(Panel(2), "Pointer 25, 35");
    EXPECT_EQ(Panel(3), "Apex 25, 35");
    EXPECT_FALSE(shared.mainWindow->statusBar->ProgressVisible());
    // Below the pictures, never over them.
    const QWidget* viewport = shared.mainWindow->ClientArea()->parentWidget();
    EXPECT_LE(viewport->mapTo(shared.mainWindow->Window(), QPoint(0, viewport->height())).y(),
        shared.mainWindow->Window()->statusBar()->geometry().top());

    bool shownInPump = false;
    std::string caption;
    shared.mainWindow->kaleidoscopeItem->Action()->trigger();
    WhenPumped([&] {
        shownInPump = shared.mainWindow->statusBar->ProgressVisible();
        caption = shared.mainWindow->statusBar->ButtonCaption();
        shared.mainWindow->statusBar->ClickButton();
    });
    Application->ProcessMessages();
    EXPECT_TRUE(shownInPump);
    EXPECT_EQ(caption, "Stop (Esc)");
    EXPECT_EQ(shared.stopFlag, 1);
    EXPECT_LT(shared.sweepR, 150) << "the button stopped the render";
    EXPECT_FALSE(shared.mainWindow->statusBar->ProgressVisible());
}

} // namespace
