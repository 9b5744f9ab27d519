// The picture view: its canvas, its size and where mouse input over it
// goes. Mouse input is sent to the window as the window system sends it, so
// that the toolkit picks the control under the pointer and keeps a pressed
// control's grab until every button is up.

#include "common/window_system.h"
#include "windows/picture_view.h"

#include "graphics/exceptions.h"
#include "platform/application.h"

#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

// The button as the events below number it: 0 left, 1 right, 2 middle.
int ButtonIndex(Qt::MouseButton button)
{
    return button == Qt::RightButton ? 1 : button == Qt::MiddleButton ? 2 : 0;
}

// The widget a picture view stands on, recording the mouse input that
// reaches it: what the view does not take.
class Surface : public QWidget
{
public:
    explicit Surface(QWidget* parent)
        : QWidget(parent)
    { }

    std::function<void(const char* what, int button, int x, int y)> record;
    bool recordMoves = false;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            leftPressed_ = true;
        Record("form down", ButtonIndex(event->button()), *event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && leftPressed_) {
            leftPressed_ = false;
            record("form click", -2, 0, 0);
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (recordMoves)
            Record("form move", -1, *event);
    }

private:
    void Record(const char* what, int button, const QMouseEvent& event)
    {
        record(what, button, static_cast<int>(event.position().x()),
            static_cast<int>(event.position().y()));
    }
    bool leftPressed_ = false;
};

// A window with one picture view at (left, top) = (8, 1), 60 x 40, on a
// surface that records the mouse input the view leaves to it, and a record
// of every mouse event that reaches either.
class PictureControl : public ::testing::Test
{
protected:
    static constexpr int kLeft = 8;
    static constexpr int kTop = 1;

    static void SetUpTestSuite() { zentriscal::test::StartWindowSystem(); }

    void SetUp() override
    {
        App().OnException
            = [this](const Exception& failure) { failures.push_back(failure.Message); };
        window = std::make_unique<QWidget>();
        window->setGeometry(40, 40, 300, 200);
        surface = new Surface(window.get());
        surface->setGeometry(0, 0, 300, 200);
        surface->setMouseTracking(true);
        surface->record = [this](const char* what, int button, int x, int y) {
            if (button == -2)
                events.push_back(what);
            else
                Record(what, button, x, y);
        };
        image = new PictureView(surface);
        image->SetBounds(kLeft, kTop, 60, 40);
        image->onMouseDown = [this](Qt::MouseButton b, int x, int y) {
            Record("image down", ButtonIndex(b), x, y);
        };
        image->onMouseMove = [this](int x, int y) { Record("image move", -1, x, y); };
        image->onMouseUp
            = [this](Qt::MouseButton b, int x, int y) { Record("image up", ButtonIndex(b), x, y); };
        image->onClick = [this] { events.push_back("image click"); };
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 30000));
    }

    void TearDown() override
    {
        window->hide();
        PumpMessages();
        App().OnException = nullptr;
    }

    void RecordFormMoves() { surface->recordMoves = true; }

    void Record(const char* what, int button, int x, int y)
    {
        std::ostringstream line;
        line << what;
        if (button >= 0)
            line << " " << button;
        line << " at " << x << "," << y;
        events.push_back(line.str());
    }

    // A point given in the view's pixels, as the window sees it.
    QPoint At(int x, int y) const { return QPoint(kLeft + x, kTop + y); }
    QWindow* Window() const { return window->windowHandle(); }
    void Press(Qt::MouseButton button, int x, int y)
    {
        QTest::mousePress(Window(), button, {}, At(x, y));
    }
    void Release(Qt::MouseButton button, int x, int y)
    {
        QTest::mouseRelease(Window(), button, {}, At(x, y));
    }
    void Move(int x, int y) { QTest::mouseMove(Window(), At(x, y)); }

    std::unique_ptr<QWidget> window;
    Surface* surface = nullptr;
    PictureView* image = nullptr;
    std::vector<std::string> events;
    std::vector<std::string> failures;
};

using Events = std::vector<std::string>;

TEST_F(PictureControl, WithoutAPictureItsCanvasIsABlankWhiteBitmapOfItsSize)
{
    ASSERT_EQ(image->Picture().Bitmap(), nullptr);
    Canvas& canvas = image->PictureCanvas();
    const Image* bitmap = image->Picture().Bitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(&canvas, &bitmap->canvas);
    EXPECT_EQ(bitmap->Width(), 60);
    EXPECT_EQ(bitmap->Height(), 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(canvas.Pixels[x][y], kWhite) << x << "," << y;
    EXPECT_EQ(canvas.Pen.Mode, PenMode::Copy);
    EXPECT_EQ(canvas.Pen.Color, kBlack);
    // Drawing changes the picture itself, and the next canvas is the same one.
    canvas.Pixels[5][6] = kBlack;
    EXPECT_EQ(&image->PictureCanvas(), &canvas);
    Image* drawn = image->Picture().Bitmap();
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->canvas.Pixels[5][6], kBlack);
}

TEST_F(PictureControl, AutoSizeTakesTheSizeOfEveryPictureThatHasOne)
{
    struct Case
    {
        bool autoSize;
        int width, height;
        int expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        { true, 17, 5, 17, 5 },
        { true, 0, 9, 60, 40 },
        { true, 9, 0, 60, 40 },
        { false, 17, 5, 60, 40 },
    };
    for (const Case& c : cases) {
        image->Picture().SetBitmap(nullptr);
        image->SetBounds(kLeft, kTop, 60, 40);
        image->SetAutoSize(c.autoSize);
        auto bitmap = std::make_unique<Image>();
        bitmap->SetSize(c.width, c.height);
        image->Picture().SetBitmap(std::move(bitmap));
        EXPECT_EQ(image->Width(), c.expectedWidth) << c.width << " x " << c.height;
        EXPECT_EQ(image->Height(), c.expectedHeight) << c.width << " x " << c.height;
    }
}

TEST_F(PictureControl, PressesMovesAndReleasesOverItReachItInItsPixels)
{
    Move(3, 4);
    Press(Qt::LeftButton, 3, 4);
    Move(59, 39);
    Release(Qt::LeftButton, 59, 39);
    Move(0, 0);
    Press(Qt::MiddleButton, 0, 0);
    Release(Qt::MiddleButton, 0, 0);
    EXPECT_EQ(events,
        (Events { "image move at 3,4", "image down 0 at 3,4", "image move at 59,39",
            "image up 0 at 59,39", "image click", "image move at 0,0", "image down 2 at 0,0",
            "image up 2 at 0,0" }));
    EXPECT_TRUE(failures.empty());
}

// A press of any button keeps the input with the control until the button is
// released, wherever the pointer goes; coordinates may lie outside it.
class PictureGrab : public PictureControl, public ::testing::WithParamInterface<Qt::MouseButton>
{
};

TEST_P(PictureGrab, APressedButtonKeepsTheInputUntilItIsReleased)
{
    RecordFormMoves();
    const Qt::MouseButton button = GetParam();
    const int code = button == Qt::LeftButton ? 0 : button == Qt::RightButton ? 1 : 2;
    const std::string c = std::to_string(code);
    Move(10, 10);
    Press(button, 10, 10);
    Move(-5, -1);
    Move(100, 60);
    Release(button, 100, 60);
    Move(101, 60); // no button held: the form's
    Events expected { "image move at 10,10", "image down " + c + " at 10,10", "image move at -5,-1",
        "image move at 100,60", "image up " + c + " at 100,60",
        "form move at " + std::to_string(kLeft + 101) + "," + std::to_string(kTop + 60) };
    EXPECT_EQ(events, expected);
}

INSTANTIATE_TEST_SUITE_P(
    EveryButton, PictureGrab, ::testing::Values(Qt::LeftButton, Qt::RightButton, Qt::MiddleButton));

TEST_F(PictureControl, TheGrabLastsUntilTheLastButtonIsUp)
{
    Move(10, 10);
    Press(Qt::RightButton, 10, 10);
    Move(70, 10); // outside, but the grab holds
    Press(Qt::LeftButton, 70, 10);
    Release(Qt::RightButton, 70, 10);
    Move(80, 20);
    Release(Qt::LeftButton, 80, 20);
    EXPECT_EQ(events,
        (Events { "image move at 10,10", "image down 1 at 10,10", "image move at 70,10",
            "image down 0 at 70,10", "image up 1 at 70,10", "image move at 80,20",
            "image up 0 at 80,20" }));
}

TEST_F(PictureControl, MovesOutsideItWithNoButtonHeldAreNotItsOwn)
{
    RecordFormMoves();
    Move(30, 20);
    Move(61, 20);
    Move(-3, 20);
    EXPECT_EQ(events,
        (Events { "image move at 30,20", "form move at " + std::to_string(kLeft + 61) + ",21",
            "form move at " + std::to_string(kLeft - 3) + ",21" }));
}

TEST_F(PictureControl, AHiddenControlReceivesNothing)
{
    RecordFormMoves();
    image->hide();
    Move(5, 5);
    Press(Qt::RightButton, 5, 5);
    Release(Qt::RightButton, 5, 5);
    const std::string at = std::to_string(kLeft + 5) + "," + std::to_string(kTop + 5);
    EXPECT_EQ(events, (Events { "form move at " + at, "form down 1 at " + at }));
}

TEST_F(PictureControl, ADisabledControlsPressesAndClicksAreTheForms)
{
    image->SetEnabled(false);
    Press(Qt::LeftButton, 5, 5);
    Release(Qt::LeftButton, 5, 5);
    Press(Qt::MiddleButton, 6, 5);
    Release(Qt::MiddleButton, 6, 5);
    const std::string at = std::to_string(kLeft + 5) + "," + std::to_string(kTop + 5);
    EXPECT_EQ(events,
        (Events { "form down 0 at " + at, "form click",
            "form down 2 at " + std::to_string(kLeft + 6) + "," + std::to_string(kTop + 5) }));
}

} // namespace

namespace {

TEST_F(PictureControl, ADoubleClickReportsOneMorePress)
{
    Move(7, 8);
    QTest::mouseDClick(Window(), Qt::RightButton, {}, At(7, 8));
    EXPECT_EQ(events,
        (Events { "image move at 7,8", "image down 1 at 7,8", "image up 1 at 7,8",
            "image down 1 at 7,8", "image up 1 at 7,8" }));
}

} // namespace

namespace {

// A screen point given in the zoomed control's screen pixels, as the
// window sees it.
QPoint ShownAt(int x, int y)
{
    return QPoint(8 + x, 1 + y);
}

TEST_F(PictureControl, AtEveryZoomPointerPositionsArriveAsThePicturePixelUnderThem)
{
    struct Case
    {
        double zoom;
        int shownWidth, shownHeight;
        int screenX, screenY;
        int pictureX, pictureY;
    };
    const Case cases[] = {
        { 1, 60, 40, 59, 39, 59, 39 },
        { 2, 120, 80, 1, 1, 0, 0 },
        { 2, 120, 80, 2, 3, 1, 1 },
        { 2, 120, 80, 119, 79, 59, 39 },
        { 3, 180, 120, 179, 5, 59, 1 },
        { 0.5, 30, 20, 1, 1, 2, 2 },
        { 0.5, 30, 20, 29, 19, 58, 38 },
        // 1/3: 20 x 12 (40 / 3 = 13.3 rounds down to even); the middle
        // screen pixel stands for the middle picture pixel.
        { 1.0 / 3, 20, 12, 10, 6, 30, 20 },
    };
    for (const Case& c : cases) {
        image->SetZoom(c.zoom);
        EXPECT_EQ(image->Width(), 60);
        EXPECT_EQ(image->Height(), 40);
        EXPECT_EQ(image->ShownWidth(), c.shownWidth) << c.zoom;
        EXPECT_EQ(image->size(), QSize(c.shownWidth, c.shownHeight)) << c.zoom;
        events.clear();
        QTest::mouseMove(Window(), ShownAt(c.screenX, c.screenY));
        QTest::mousePress(Window(), Qt::LeftButton, {}, ShownAt(c.screenX, c.screenY));
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, ShownAt(c.screenX, c.screenY));
        const std::string at = std::to_string(c.pictureX) + "," + std::to_string(c.pictureY);
        EXPECT_EQ(events,
            (Events { "image move at " + at, "image down 0 at " + at, "image up 0 at " + at,
                "image click" }))
            << "zoom " << c.zoom;
    }
}

// The picture as the control shows it on the screen.
QImage Shown(PictureView* image)
{
    return image->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

Colour ShownPixel(const QImage& shown, int x, int y)
{
    return shown.pixel(x, y) & 0xFFFFFF;
}

TEST_F(PictureControl, ShrunkItShowsBlockAveragesAndItsHairlinesOverThem)
{
    // Left half dark, right half light, one mid-grey pixel, and a line that
    // the picture holds as complemented pixels along row 30, which
    // averaging would fade into the row beside it.
    Image picture(60, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            picture.canvas.Pixels[x][y] = x < 30 ? 0x202020 : 0xE0E0E0;
    picture.canvas.Pixels[6][6] = 0x808080;
    for (int x = 4; x < 56; ++x)
        picture.canvas.Pixels[x][30] = ~picture.canvas.GetPixel(x, 30) & 0xFFFFFF;
    image->Picture().SetBitmap(std::make_unique<Image>(picture));
    image->SetHairlines({ { 4, 30, 56, 30 } });
    image->SetZoom(0.5);

    const QImage shown = Shown(image);
    ASSERT_EQ(shown.size(), QSize(30, 20));
    EXPECT_EQ(ShownPixel(shown, 2, 2), 0x202020u);
    EXPECT_EQ(ShownPixel(shown, 20, 2), 0xE0E0E0u);
    // The block of (6, 6): three dark pixels and a grey one, rounded.
    EXPECT_EQ(ShownPixel(shown, 3, 3), 0x383838u);
    // The line shows one screen pixel wide, complementing what is shown
    // beneath it; the rows beside it are as they were.
    image->SetHairlines({});
    const QImage without = Shown(image);
    for (int x = 3; x < 27; ++x) {
        EXPECT_EQ(ShownPixel(shown, x, 15), ~ShownPixel(without, x, 15) & 0xFFFFFF) << x;
        EXPECT_EQ(ShownPixel(shown, x, 14), ShownPixel(without, x, 14)) << x;
        EXPECT_EQ(ShownPixel(shown, x, 16), ShownPixel(without, x, 16)) << x;
    }
    // Showing it changed none of the picture's pixels.
    const Image* held = image->Picture().Bitmap();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(held->canvas.GetPixel(x, y), picture.canvas.GetPixel(x, y));

    // At actual size the picture's own pixels show the line: no hairline.
    image->SetHairlines({ { 4, 30, 56, 30 } });
    image->SetZoom(1);
    const QImage actual = Shown(image);
    EXPECT_EQ(ShownPixel(actual, 10, 29), 0x202020u);
    EXPECT_EQ(ShownPixel(actual, 10, 30), 0xDFDFDFu);
    EXPECT_EQ(ShownPixel(actual, 2, 30), 0x202020u);
}

TEST_F(PictureControl, EnlargedPixelsAreSquareBlocksFromTwiceUp)
{
    Image picture(60, 40);
    picture.canvas.Pixels[5][6] = kBlack;
    image->Picture().SetBitmap(std::make_unique<Image>(picture));
    image->SetZoom(3);
    const QImage shown = Shown(image);
    for (int y = 15; y < 24; ++y)
        for (int x = 12; x < 21; ++x)
            EXPECT_EQ(
                ShownPixel(shown, x, y), x >= 15 && x < 18 && y >= 18 && y < 21 ? kBlack : kWhite)
                << x << "," << y;
}

TEST_F(PictureControl, ShrunkAChangeShowsWhereItWasReported)
{
    image->Picture().SetBitmap(std::make_unique<Image>(60, 40));
    image->SetZoom(0.5);
    ASSERT_EQ(ShownPixel(Shown(image), 2, 2), kWhite);
    // Drawn through a canvas taken for the block at (4, 4): shown. Drawn
    // where nobody said: shown once the whole picture is.
    Canvas& canvas = image->PictureCanvas(Rect(4, 4, 6, 6));
    canvas.Brush.Color = kBlack;
    canvas.FillRect(Rect(0, 0, 60, 40));
    QImage shown = Shown(image);
    EXPECT_EQ(ShownPixel(shown, 2, 2), kBlack);
    EXPECT_EQ(ShownPixel(shown, 20, 15), kWhite);
    image->InvalidatePicture(Rect(40, 30, 42, 32));
    EXPECT_EQ(ShownPixel(Shown(image), 20, 15), kBlack);
    image->PictureCanvas();
    shown = Shown(image);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(ShownPixel(shown, x, y), kBlack) << x << "," << y;
}

TEST_F(PictureControl, LeavingItIsReported)
{
    image->onMouseLeave = [this] { events.push_back("image leave"); };
    Move(10, 10);
    Move(100, 100);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "image leave");
}

} // namespace
