// The wedge selector under the mouse: input sent to the main window as the
// window system sends it, so that the toolkit picks the control under the
// pointer and a pressed button keeps the input with the control it was
// pressed on until it is released.

#include "test_wedge_selector_fixture.h"

#include <ostream>
#include <random>
#include <sstream>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

using WedgeMouse = WedgeSelectorFixture;

struct ApexPress
{
    Qt::MouseButton button;
    float code;
};

void PrintTo(const ApexPress& press, std::ostream* out)
{
    *out << (press.button == Qt::LeftButton ? "left" : "middle") << " button, code " << press.code;
}

class WedgeApexPress : public WedgeSelectorFixture, public ::testing::WithParamInterface<ApexPress>
{
};

TEST_P(WedgeApexPress, MovesTheRenderedApexAndDoesNotTurn)
{
    Start();
    Move(30, 40);
    shared.stopFlag = 0;
    Press(GetParam().button, 30, 40);
    EXPECT_EQ(shared.centerX, 30.0f);
    EXPECT_EQ(shared.centerY, 40.0f);
    EXPECT_EQ(shared.stopFlag, 1);
    EXPECT_EQ(shared.heldButton, GetParam().code);
    // Dragging moves the outline, not the rendered apex.
    Move(35, 47);
    Ticks(3);
    EXPECT_EQ(shared.rotation, 0.0f);
    EXPECT_EQ(shared.pointerX, 35.0f);
    EXPECT_EQ(shared.pointerY, 47.0f);
    EXPECT_EQ(shared.centerX, 30.0f);
    EXPECT_EQ(shared.centerY, 40.0f);
    EXPECT_TRUE(SamePixels(Source(), WithOutline(WhitePixels(241, 97), OutlineAt(35, 47, 0, 14))));
    Release(GetParam().button, 35, 47);
    EXPECT_EQ(shared.heldButton, 0.0f);
    EXPECT_TRUE(failures.empty());
}

INSTANTIATE_TEST_SUITE_P(LeftAndMiddle, WedgeApexPress,
    ::testing::Values(ApexPress { Qt::LeftButton, 0.0f }, ApexPress { Qt::MiddleButton, 2.0f }));

TEST_F(WedgeMouse, TheRightButtonTurnsTheWedgeWhileHeldOverTheSourcePicture)
{
    Start();
    Move(50, 20);
    Press(Qt::RightButton, 50, 20);
    EXPECT_EQ(shared.centerX, 50.0f);
    EXPECT_EQ(shared.centerY, 20.0f);
    Ticks(3);
    const float turned = TurnedOnce(TurnedOnce(TurnedOnce(0)));
    EXPECT_EQ(shared.rotation, turned);
    Release(Qt::RightButton, 50, 20);
    EXPECT_EQ(shared.heldButton, 0.0f);
    Ticks(2);
    EXPECT_EQ(shared.rotation, turned);
    EXPECT_TRUE(
        SamePixels(Source(), WithOutline(WhitePixels(241, 97), OutlineAt(50, 20, turned, 14))));
}

TEST_F(WedgeMouse, ALeftPressStopsTheTurningAndANewRightPressStartsItAgain)
{
    Start();
    Move(50, 20);
    Press(Qt::RightButton, 50, 20);
    Tick();
    Press(Qt::LeftButton, 50, 20);
    EXPECT_EQ(shared.heldButton, 0.0f);
    Ticks(2);
    EXPECT_EQ(shared.rotation, TurnedOnce(0));
    Release(Qt::LeftButton, 50, 20);
    Release(Qt::RightButton, 50, 20);
    Press(Qt::RightButton, 50, 20);
    Tick();
    EXPECT_EQ(shared.rotation, TurnedOnce(TurnedOnce(0)));
}

TEST_F(WedgeMouse, ReleasingTheRightButtonOutsideTheSourcePictureStopsTheTurning)
{
    Start();
    Move(200, 90);
    Press(Qt::RightButton, 200, 90);
    Tick();
    // Held, the button keeps the input with the source picture: the outline
    // follows the pointer outside it, and the release is the picture's.
    Move(300, 120);
    EXPECT_EQ(shared.pointerX, 300.0f);
    EXPECT_EQ(shared.pointerY, 120.0f);
    Release(Qt::RightButton, 300, 120);
    EXPECT_EQ(shared.heldButton, 0.0f);
    Ticks(3);
    EXPECT_EQ(shared.rotation, TurnedOnce(0));
    EXPECT_TRUE(SamePixels(
        Source(), WithOutline(WhitePixels(241, 97), OutlineAt(300, 120, shared.rotation, 14))));
}

TEST_F(WedgeMouse, DraggingOutsideReportsNegativeCoordinatesAndClipsTheOutline)
{
    Start();
    Move(5, 5);
    Press(Qt::LeftButton, 5, 5);
    Move(-30, -12);
    EXPECT_EQ(shared.pointerX, -30.0f);
    EXPECT_EQ(shared.pointerY, -12.0f);
    const Pixels expected = WithOutline(WhitePixels(241, 97), OutlineAt(-30, -12, 0, 14));
    EXPECT_TRUE(SamePixels(Source(), expected));
    EXPECT_NE(expected.rgb, WhitePixels(241, 97).rgb); // part of the lead edge shows
    Release(Qt::LeftButton, -30, -12);
}

TEST_F(WedgeMouse, MovesOutsideWithNoButtonHeldLeaveTheOutlineWhereItWas)
{
    Start();
    Move(100, 50);
    const Pixels drawn = SourcePixels();
    for (auto [x, y] : { std::pair { 241, 50 }, std::pair { 280, 96 }, std::pair { 100, 97 },
             std::pair { -5, 30 } }) {
        Move(x, y);
        EXPECT_EQ(shared.pointerX, 100.0f) << x << "," << y;
        EXPECT_EQ(shared.pointerY, 50.0f) << x << "," << y;
    }
    Ticks(2);
    EXPECT_TRUE(SamePixels(Source(), drawn));
    EXPECT_TRUE(SamePixels(Source(), WithOutline(WhitePixels(241, 97), OutlineAt(100, 50, 0, 14))));
}

TEST_F(WedgeMouse, AHiddenSourcePictureReceivesNothingAndPressesStopARender)
{
    Start();
    Move(10, 10);
    Choose(shared.mainWindow->showKaleidAction);
    ASSERT_FALSE(shared.mainWindow->sourceImage->Visible());
    QuietClock();
    const ClientInput window;
    // (3, 3) lies on the hidden source picture, beside the kaleidoscope one.
    for (Qt::MouseButton button : { Qt::LeftButton, Qt::RightButton, Qt::MiddleButton }) {
        shared.stopFlag = 0;
        Move(3, 3);
        Press(button, 3, 3);
        Move(4, 4);
        Release(button, 4, 4);
        EXPECT_EQ(shared.stopFlag, 1);
    }
    EXPECT_EQ(window.Count("FormMouseDown"), 3);
    EXPECT_EQ(shared.pointerX, 10.0f);
    EXPECT_EQ(shared.pointerY, 10.0f);
    EXPECT_EQ(shared.centerX, 0.0f);
    EXPECT_EQ(shared.centerY, 0.0f);
    EXPECT_EQ(shared.heldButton, 0.0f);
}

TEST_F(WedgeMouse, PressesAndClicksOnTheDisabledKaleidoscopePictureAreTheWindows)
{
    Start();
    Choose(shared.mainWindow->showKaleidAction);
    ASSERT_TRUE(shared.mainWindow->kaleidoscopeImage->Visible());
    ASSERT_FALSE(shared.mainWindow->kaleidoscopeImage->Enabled());
    ClientInput window;
    std::vector<std::string>& calls = window.calls;
    shared.mainWindow->kaleidoscopeImage->onClick = [&calls] { calls.push_back("Image2Click"); };
    // kaleidoscopeImage lies at (24, 24) of the window's client area; in source picture
    // pixels its inside starts at (16, 23).
    shared.stopFlag = 0;
    Move(60, 50);
    Press(Qt::LeftButton, 60, 50);
    Release(Qt::LeftButton, 60, 50);
    EXPECT_EQ(shared.stopFlag, 1);
    shared.stopFlag = 0;
    Press(Qt::RightButton, 60, 50);
    Release(Qt::RightButton, 60, 50);
    EXPECT_EQ(shared.stopFlag, 1);
    EXPECT_EQ(calls, (std::vector<std::string> { "FormMouseDown", "FormClick", "FormMouseDown" }));
    EXPECT_EQ(shared.centerX, 0.0f);
}

// Random input, replayed against a model of where the toolkit sends it and
// what the selector then does. After every step the source picture must be
// the original with exactly the outline last drawn complemented in.
const char* Name(Qt::MouseButton button)
{
    return button == Qt::LeftButton ? "left" : button == Qt::RightButton ? "right" : "middle";
}

class WedgeInputModel
{
public:
    enum class Grab { none, picture, window };

    // What the selector should hold.
    float pointerX = 0, pointerY = 0, centerX = 0, centerY = 0, heldButton = 0, rotation = 0;
    int facets = 14;
    bool drawn = false;
    Outline outline;

    void MoveTo(int x, int y)
    {
        const bool toPicture = grab_ == Grab::picture || (grab_ == Grab::none && Inside(x, y));
        if (toPicture) {
            pointerX = float(x);
            pointerY = float(y);
            Draw();
        }
    }
    void Press(Qt::MouseButton button, int x, int y)
    {
        MoveTo(x, y);
        if (buttons_ == 0)
            grab_ = Inside(x, y) ? Grab::picture : Grab::window;
        buttons_ |= button;
        if (grab_ == Grab::picture) {
            centerX = float(x);
            centerY = float(y);
            heldButton = button == Qt::LeftButton ? 0.0f : button == Qt::RightButton ? 1.0f : 2.0f;
        }
    }
    void Release(Qt::MouseButton button, int x, int y)
    {
        MoveTo(x, y);
        buttons_ &= ~button;
        if (grab_ == Grab::picture)
            heldButton = 0;
        if (buttons_ == 0)
            grab_ = Grab::none;
    }
    void Tick()
    {
        if (heldButton == 1.0f)
            rotation = TurnedOnce(rotation);
        else if (static_cast<long double>(rotation) > 6.2828L)
            rotation = 0;
        Draw();
    }
    Qt::MouseButtons Buttons() const { return buttons_; }

private:
    static bool Inside(int x, int y) { return x >= 0 && y >= 0 && x < 241 && y < 97; }
    void Draw()
    {
        outline = OutlineAt(pointerX, pointerY, rotation, facets);
        drawn = true;
    }

    Grab grab_ = Grab::none;
    Qt::MouseButtons buttons_;
};

TEST_F(WedgeMouse, RandomInputLeavesExactlyTheCurrentOutlineInThePicture)
{
    const unsigned seed = 7031;
    std::mt19937 random(seed);
    shared.mainWindow->sourceImage->Picture().SetBitmap(PatternBitmap(241, 97, 5));
    const Pixels original = SourcePixels();
    Start();

    QAction* const items[] = { shared.mainWindow->facetAction(6), shared.mainWindow->facetAction(8),
        shared.mainWindow->facetAction(10), shared.mainWindow->facetAction(12),
        shared.mainWindow->facetAction(14), shared.mainWindow->facetAction(16),
        shared.mainWindow->facetAction(18), shared.mainWindow->facetAction(20) };
    const int counts[] = { 6, 8, 10, 12, 14, 16, 18, 20 };
    const Qt::MouseButton buttons[] = { Qt::LeftButton, Qt::RightButton, Qt::MiddleButton };
    WedgeInputModel model;
    std::ostringstream log;
    const auto pick
        = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // A point over the client area (presses elsewhere would open the menu),
    // or anywhere while a button keeps the input.
    const auto point = [&](bool anywhere) {
        if (pick(0, 2) != 0)
            return std::pair { pick(0, 240), pick(0, 96) };
        return anywhere ? std::pair { pick(-60, 320), pick(-40, 160) }
                        : std::pair { pick(-8, 320), pick(-1, 160) };
    };

    for (int step = 0; step < 600; ++step) {
        const int action = pick(0, 9);
        if (action <= 3) {
            const auto [x, y] = point(model.Buttons() != Qt::NoButton);
            log << "move " << x << "," << y << "; ";
            Move(x, y);
            model.MoveTo(x, y);
        } else if (action == 4 || action == 5) {
            const Qt::MouseButton button = buttons[pick(0, 2)];
            const auto [x, y] = point(model.Buttons() != Qt::NoButton);
            if (model.Buttons() & button) {
                log << "release " << Name(button) << " " << x << "," << y << "; ";
                Release(button, x, y);
                model.Release(button, x, y);
            } else {
                log << "press " << Name(button) << " " << x << "," << y << "; ";
                Press(button, x, y);
                model.Press(button, x, y);
            }
        } else if (action <= 8) {
            log << "tick; ";
            Tick();
            model.Tick();
        } else {
            const int item = pick(0, 7);
            log << counts[item] << " facets; ";
            Choose(items[item]);
            model.facets = counts[item];
        }
        const Pixels expected = model.drawn ? WithOutline(original, model.outline) : original;
        ASSERT_TRUE(SamePixels(Source(), expected))
            << "seed " << seed << ", step " << step << ": " << log.str();
        ASSERT_EQ(shared.pointerX, model.pointerX) << "seed " << seed << ", step " << step;
        ASSERT_EQ(shared.pointerY, model.pointerY) << "seed " << seed << ", step " << step;
        ASSERT_EQ(shared.centerX, model.centerX) << "seed " << seed << ", step " << step;
        ASSERT_EQ(shared.centerY, model.centerY) << "seed " << seed << ", step " << step;
        ASSERT_EQ(shared.heldButton, model.heldButton)
            << "seed " << seed << ", step " << step << ": " << log.str();
        ASSERT_EQ(shared.rotation, model.rotation) << "seed " << seed << ", step " << step;
        ASSERT_EQ(shared.facetCount, model.facets);
    }
    EXPECT_TRUE(failures.empty());
}

} // namespace
