#pragma once

// The main window started as the entry point starts it, for the wedge
// selector's tests: mouse input sent to the window as the window system sends
// it, timer ticks raised one at a time, and an independent model of the
// outline that the selector keeps in the source picture.

#include "client_input.h"
#include "common/window_system.h"
#include "engine/pixel_index.h"
#include "file_jobs_wait.h"
#include "graphics/exceptions.h"
#include "graphics/image.h"
#include "platform/application.h"
#include "platform/dispatch.h"
#include "windows/document.h"
#include "windows/load_save_window.h"
#include "windows/main_window.h"
#include "windows/shared_state.h"

#include <QByteArray>
#include <QMainWindow>
#include <QTest>
#include <QWindow>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zentriscal::test {

// Where an outline is: its apex (the pointer) and the ends of its two edges,
// as the selector computes them: each end is cos or sin of the edge's
// direction (a double) times 40 plus the apex, in extended precision, stored
// as a float; the lead edge's direction is the sum of the two floats
// rotation and wedge angle, the wedge angle the full turn over the facets.
struct Outline
{
    float apexX = 0, apexY = 0;
    float leadX = 0, leadY = 0;
    float baseX = 0, baseY = 0;
};

inline float WedgeAngle(int facets)
{
    return static_cast<float>(6.283184L / facets);
}

inline Outline OutlineAt(float pointerX, float pointerY, float turn, int facets)
{
    const long double lead = static_cast<long double>(turn) + WedgeAngle(facets);
    const long double base = turn;
    Outline o;
    o.apexX = pointerX;
    o.apexY = pointerY;
    o.leadX = static_cast<float>(std::cos(static_cast<double>(lead)) * 40.0L + pointerX);
    o.leadY = static_cast<float>(std::sin(static_cast<double>(lead)) * 40.0L + pointerY);
    o.baseX = static_cast<float>(std::cos(static_cast<double>(base)) * 40.0L + pointerX);
    o.baseY = static_cast<float>(std::sin(static_cast<double>(base)) * 40.0L + pointerY);
    return o;
}

// One turning step: the stored rotation plus a hundredth of the full turn,
// added in extended precision and stored as a float; past 6.2828, exactly 0.
inline float TurnedOnce(float turn)
{
    float next
        = static_cast<float>(static_cast<long double>(turn) + static_cast<long double>(0.06283184));
    if (static_cast<long double>(next) > static_cast<long double>(6.2828))
        next = 0;
    return next;
}

// The pixels an outline complements: its two edges drawn with the canvas's
// lines (from the apex pixel to each end pixel, positions truncated toward
// zero) on a scratch picture; a pixel both edges cover is not complemented.
inline std::vector<bool> OutlineMask(const Outline& o, int width, int height)
{
    Image scratch(width, height);
    Canvas& canvas = scratch.canvas;
    canvas.Pen.Mode = PenMode::NotXor;
    const auto pixel = [](float v) { return static_cast<int>(std::trunc(v)); };
    canvas.MoveTo(pixel(o.apexX), pixel(o.apexY));
    canvas.LineTo(pixel(o.leadX), pixel(o.leadY));
    canvas.MoveTo(pixel(o.apexX), pixel(o.apexY));
    canvas.LineTo(pixel(o.baseX), pixel(o.baseY));
    std::vector<bool> mask(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            mask[static_cast<std::size_t>(y) * width + x] = canvas.Pixels[x][y] != kWhite;
    return mask;
}

// A picture of plain values: 0xRRGGBB per pixel, row after row.
struct Pixels
{
    int width = 0;
    int height = 0;
    std::vector<Colour> rgb;
};

inline Pixels PixelsOf(const Image& bitmap)
{
    Pixels p { bitmap.Width(), bitmap.Height(), {} };
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.rgb.push_back(bitmap.canvas.GetPixel(x, y));
    return p;
}

inline Pixels WhitePixels(int width, int height)
{
    return Pixels { width, height,
        std::vector<Colour>(static_cast<std::size_t>(width) * height, kWhite) };
}

// The original picture with the outline's pixels complemented.
inline Pixels WithOutline(Pixels picture, const Outline& o)
{
    const std::vector<bool> mask = OutlineMask(o, picture.width, picture.height);
    for (std::size_t i = 0; i < picture.rgb.size(); ++i)
        if (mask[i])
            picture.rgb[i] = ~picture.rgb[i] & 0xFFFFFFu;
    return picture;
}

inline ::testing::AssertionResult SamePixels(const Image* actual, const Pixels& expected)
{
    if (!actual)
        return ::testing::AssertionFailure() << "the picture holds no bitmap";
    if (actual->Width() != expected.width || actual->Height() != expected.height)
        return ::testing::AssertionFailure()
            << "size " << actual->Width() << " x " << actual->Height() << ", expected "
            << expected.width << " x " << expected.height;
    long differing = 0;
    std::string first;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) {
            const Colour want = expected.rgb[static_cast<std::size_t>(y) * expected.width + x];
            const Colour got = actual->canvas.GetPixel(x, y);
            if (got != want && differing++ < 5)
                first += " (" + std::to_string(x) + "," + std::to_string(y)
                    + ")=" + std::to_string(got) + " not " + std::to_string(want);
        }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ:" << first;
}

// A picture whose every pixel differs from its neighbours, so that a wrong
// complement or a stray pixel shows.
inline std::unique_ptr<Image> PatternBitmap(int width, int height, int seed)
{
    auto bitmap = std::make_unique<Image>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->canvas.Pixels[x][y] = RgbColour(
                (x * 7 + seed) & 255, (y * 13 + seed * 3) & 255, (x * y + seed * 5) & 255);
    return bitmap;
}

// The main window and the Load/Save window, created as the entry point
// creates them; failures are recorded instead of shown in a box. Timer ticks
// are raised by the tests one at a time (Tick), never by the clock.
class WedgeSelectorFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartWindowSystem(); }

    void SetUp() override
    {
        NewDocument();
        App().SetTitle("Zentriscal");
        App().OnException
            = [this](const Exception& failure) { failures.push_back(failure.Message); };
        Doc().state.mainWindow = new MainWindow;
        Doc().loadSaveWindow = new LoadSaveWindow;
    }

    void TearDown() override
    {
        for (Qt::MouseButton button : { Qt::LeftButton, Qt::RightButton, Qt::MiddleButton })
            if (held & button)
                Release(button, 0, 0);
        // A file job left running would finish inside the next test.
        EXPECT_TRUE(FinishFileJobs());
        Doc().state.mainWindow->wedgeTimer->stop();
        Doc().state.mainWindow->hide();
        Doc().loadSaveWindow->hide();
        PumpMessages();
        App().OnException = nullptr;
    }

    // Shows the main window as the message loop does at start (its show
    // event runs inside), then takes the ticks off the clock.
    void Start()
    {
        Doc().state.mainWindow->showInFront();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Doc().state.mainWindow, 30000));
        QuietClock();
        // The toolkit drops a move to where the pointer already is, and the
        // last test's window stood where this one stands: park the pointer
        // over the menu bar, where no test moves it.
        QTest::mouseMove(Window(), QPoint(1, 1));
    }

    // The timer stays as the program set it; only the clock's ticks stop.
    static void QuietClock()
    {
        timerWasOn = Doc().state.mainWindow->wedgeTimer->isActive();
        Doc().state.mainWindow->wedgeTimer->stop();
    }

    // One tick of wedgeTimer, handled as the timer has it handled.
    static void Tick()
    {
        Dispatch([] { Doc().state.mainWindow->onWedgeTimerTick(); });
    }
    static void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            Tick();
    }

    // Chooses the action: its command runs (from the queue it is posted to,
    // and nothing else that waits there); a render it starts is waited for.
    static void Choose(QAction* action)
    {
        action->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        EXPECT_TRUE(QTest::qWaitFor([] { return !RenderRunning(*Doc().state.mainWindow); }, 60000));
    }

    // Mouse input at a point given in source picture pixels, sent to the
    // main window.
    static QPoint InWindow(int x, int y)
    {
        return Doc().state.mainWindow->ClientArea()->mapTo(Doc().state.mainWindow,
            QPoint(Doc().state.mainWindow->sourceImage->Left() + x,
                Doc().state.mainWindow->sourceImage->Top() + y));
    }
    static QWindow* Window() { return Doc().state.mainWindow->windowHandle(); }
    void Move(int x, int y) { QTest::mouseMove(Window(), InWindow(x, y)); }
    void Press(Qt::MouseButton button, int x, int y)
    {
        QTest::mousePress(Window(), button, {}, InWindow(x, y));
        held |= button;
    }
    void Release(Qt::MouseButton button, int x, int y)
    {
        QTest::mouseRelease(Window(), button, {}, InWindow(x, y));
        held &= ~button;
    }

    static const Image* Source() { return Doc().state.mainWindow->sourceImage->Picture().Bitmap(); }
    static Pixels SourcePixels()
    {
        const Image* source = Source();
        if (!source) {
            ADD_FAILURE() << "the source picture holds no bitmap";
            return {};
        }
        return PixelsOf(*source);
    }
    static Outline Remembered()
    {
        return Outline { Doc().state.prevApexX, Doc().state.prevApexY, Doc().state.prevLeadX,
            Doc().state.prevLeadY, Doc().state.prevBaseX, Doc().state.prevBaseY };
    }

    std::vector<std::string> failures;
    Qt::MouseButtons held;
    static inline bool timerWasOn = false;
};

} // namespace zentriscal::test
