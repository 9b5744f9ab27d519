// The wedge selector under the mouse: input sent to the main window as the
// window system sends it, so that the toolkit picks the control under the
// pointer and a pressed button keeps the input with the control it was
// pressed on until it is released.

#include "test_wedge_selector_fixture.h"
#include "windows/document.h"

#include <ostream>
#include <random>
#include <sstream>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

using WedgeMouse = WedgeSelectorFixture;

// The code is what heldButton must read while the button is down. Left has 0, the same as no
// button at all, so only the middle case, with 2, can show that a release clears the field.
struct ApexPress
{
    Qt::MouseButton button;
    float code;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ApexPress. Whatever is not the left button prints as middle, so a case with another button needs
// a change here.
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
    // Cleared after the first move, so that the 1 expected below can only come from the press.
    Doc().state.stopFlag = 0;
    Press(GetParam().button, 30, 40);
    EXPECT_EQ(Doc().state.centerX, 30.0f);
    EXPECT_EQ(Doc().state.centerY, 40.0f);
    EXPECT_EQ(Doc().state.stopFlag, 1);
    EXPECT_EQ(Doc().state.heldButton, GetParam().code);
    // Dragging moves the outline, not the rendered apex.
    Move(35, 47);
    // Neither button turns the wedge, so three ticks must leave the rotation at exactly 0.
    Ticks(3);
    EXPECT_EQ(Doc().state.rotation, 0.0f);
    EXPECT_EQ(Doc().state.pointerX, 35.0f);
    EXPECT_EQ(Doc().state.pointerY, 47.0f);
    EXPECT_EQ(Doc().state.centerX, 30.0f);
    EXPECT_EQ(Doc().state.centerY, 40.0f);
    EXPECT_TRUE(SamePixels(Source(), WithOutline(WhitePixels(241, 97), OutlineAt(35, 47, 0, 14))));
    Release(GetParam().button, 35, 47);
    EXPECT_EQ(Doc().state.heldButton, 0.0f);
    EXPECT_TRUE(failures.empty());
}

INSTANTIATE_TEST_SUITE_P(LeftAndMiddle, WedgeApexPress,
    ::testing::Values(ApexPress { Qt::LeftButton, 0.0f }, ApexPress { Qt::MiddleButton, 2.0f }));

TEST_F(WedgeMouse, TheRightButtonTurnsTheWedgeWhileHeldOverTheSourcePicture)
{
    Start();
    Move(50, 20);
    Press(Qt::RightButton, 50, 20);
    EXPECT_EQ(Doc().state.centerX, 50.0f);
    EXPECT_EQ(Doc().state.centerY, 20.0f);
    Ticks(3);
    // Each result is fed into the next turn, as three ticks do it, so that rounding builds up the
    // same way and the exact comparison holds.
    const float turned = TurnedOnce(TurnedOnce(TurnedOnce(0)));
    EXPECT_EQ(Doc().state.rotation, turned);
    Release(Qt::RightButton, 50, 20);
    EXPECT_EQ(Doc().state.heldButton, 0.0f);
    // Ticks after the release must add nothing to the three turns.
    Ticks(2);
    EXPECT_EQ(Doc().state.rotation, turned);
    EXPECT_TRUE(
        SamePixels(Source(), WithOutline(WhitePixels(241, 97), OutlineAt(50, 20, turned, 14))));
}

TEST_F(WedgeMouse, ALeftPressStopsTheTurningAndANewRightPressStartsItAgain)
{
    Start();
    Move(50, 20);
    Press(Qt::RightButton, 50, 20);
    Tick();
    // The right button is still down here. The newer press overwrites heldButton with 0, and that
    // alone ends the turning.
    Press(Qt::LeftButton, 50, 20);
    EXPECT_EQ(Doc().state.heldButton, 0.0f);
    Ticks(2);
    EXPECT_EQ(Doc().state.rotation, TurnedOnce(0));
    // Both buttons go up first, so that the next right press starts from no button held.
    Release(Qt::LeftButton, 50, 20);
    Release(Qt::RightButton, 50, 20);
    Press(Qt::RightButton, 50, 20);
    Tick();
    // One turn came from the tick before the left press and one from the tick after the new right
    // press; the two ticks between added none.
    EXPECT_EQ(Doc().state.rotation, TurnedOnce(TurnedOnce(0)));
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
    EXPECT_EQ(Doc().state.pointerX, 300.0f);
    EXPECT_EQ(Doc().state.pointerY, 120.0f);
    Release(Qt::RightButton, 300, 120);
    EXPECT_EQ(Doc().state.heldButton, 0.0f);
    Ticks(3);
    EXPECT_EQ(Doc().state.rotation, TurnedOnce(0));
    EXPECT_TRUE(SamePixels(Source(),
        WithOutline(WhitePixels(241, 97), OutlineAt(300, 120, Doc().state.rotation, 14))));
}

TEST_F(WedgeMouse, DraggingOutsideReportsNegativeCoordinatesAndClipsTheOutline)
{
    Start();
    Move(5, 5);
    Press(Qt::LeftButton, 5, 5);
    Move(-30, -12);
    EXPECT_EQ(Doc().state.pointerX, -30.0f);
    EXPECT_EQ(Doc().state.pointerY, -12.0f);
    const Pixels expected = WithOutline(WhitePixels(241, 97), OutlineAt(-30, -12, 0, 14));
    EXPECT_TRUE(SamePixels(Source(), expected));
    // Were the outline clipped away entirely, the expected picture would be plain white and the
    // comparison above would pass with nothing drawn.
    EXPECT_NE(expected.rgb, WhitePixels(241, 97).rgb); // part of the lead edge shows
    Release(Qt::LeftButton, -30, -12);
}

TEST_F(WedgeMouse, MovesOutsideWithNoButtonHeldLeaveTheOutlineWhereItWas)
{
    Start();
    Move(100, 50);
    const Pixels drawn = SourcePixels();
    // The picture covers columns 0 to 240 and rows 0 to 96, so (241, 50) and (100, 97) are the
    // first points past its right and bottom edges.
    for (auto [x, y] : { std::pair { 241, 50 }, std::pair { 280, 96 }, std::pair { 100, 97 },
             std::pair { -5, 30 } }) {
        Move(x, y);
        EXPECT_EQ(Doc().state.pointerX, 100.0f) << x << "," << y;
        EXPECT_EQ(Doc().state.pointerY, 50.0f) << x << "," << y;
    }
    // A tick draws again, and must do so at the last position inside the picture.
    Ticks(2);
    EXPECT_TRUE(SamePixels(Source(), drawn));
    EXPECT_TRUE(SamePixels(Source(), WithOutline(WhitePixels(241, 97), OutlineAt(100, 50, 0, 14))));
}

TEST_F(WedgeMouse, AHiddenSourcePictureReceivesNothingAndPressesStopARender)
{
    Start();
    Move(10, 10);
    Choose(Doc().state.mainWindow->showKaleidAction);
    ASSERT_FALSE(Doc().state.mainWindow->sourceImage->Visible());
    QuietClock();
    const ClientInput window;
    // (3, 3) lies on the hidden source picture, beside the kaleidoscope one.
    for (Qt::MouseButton button : { Qt::LeftButton, Qt::RightButton, Qt::MiddleButton }) {
        // Reset in each round, so that every button has to set the flag by itself.
        Doc().state.stopFlag = 0;
        Move(3, 3);
        Press(button, 3, 3);
        Move(4, 4);
        Release(button, 4, 4);
        EXPECT_EQ(Doc().state.stopFlag, 1);
    }
    EXPECT_EQ(window.Count("FormMouseDown"), 3);
    // Still the position from before the picture was hidden; neither the moves nor the presses in
    // the loop reached it.
    EXPECT_EQ(Doc().state.pointerX, 10.0f);
    EXPECT_EQ(Doc().state.pointerY, 10.0f);
    EXPECT_EQ(Doc().state.centerX, 0.0f);
    EXPECT_EQ(Doc().state.centerY, 0.0f);
    EXPECT_EQ(Doc().state.heldButton, 0.0f);
}

TEST_F(WedgeMouse, PressesAndClicksOnTheDisabledKaleidoscopePictureAreTheWindows)
{
    Start();
    Choose(Doc().state.mainWindow->showKaleidAction);
    ASSERT_TRUE(Doc().state.mainWindow->kaleidoscopeImage->Visible());
    ASSERT_FALSE(Doc().state.mainWindow->kaleidoscopeImage->Enabled());
    ClientInput window;
    std::vector<std::string>& calls = window.calls;
    // Writes into the same list as the window's handlers, so a click that reached the picture
    // itself would show up in the comparison below, in its place in the order.
    Doc().state.mainWindow->kaleidoscopeImage->onClick
        = [&calls] { calls.push_back("Image2Click"); };
    // kaleidoscopeImage lies at (24, 24) of the window's client area; in source picture
    // pixels its inside starts at (16, 23).
    Doc().state.stopFlag = 0;
    Move(60, 50);
    Press(Qt::LeftButton, 60, 50);
    Release(Qt::LeftButton, 60, 50);
    EXPECT_EQ(Doc().state.stopFlag, 1);
    Doc().state.stopFlag = 0;
    Press(Qt::RightButton, 60, 50);
    Release(Qt::RightButton, 60, 50);
    EXPECT_EQ(Doc().state.stopFlag, 1);
    // The left press and release give a press and a click; the right pair gives a press but no
    // click.
    EXPECT_EQ(calls, (std::vector<std::string> { "FormMouseDown", "FormClick", "FormMouseDown" }));
    EXPECT_EQ(Doc().state.centerX, 0.0f);
}

// Random input, replayed against a model of where the toolkit sends it and
// what the selector then does. After every step the source picture must be
// the original with exactly the outline last drawn complemented in.
const char* Name(Qt::MouseButton button)
{
    return button == Qt::LeftButton ? "left" : button == Qt::RightButton ? "right" : "middle";
}

// Replays the test's input without the program. The grab decides whether the picture or the window
// gets an input, and only input to the picture changes the pointer, apex and held button. The
// starting values must match the selector's after Start.
class WedgeInputModel
{
public:
    enum class Grab { none, picture, window };

    // What the selector should hold.
    float pointerX = 0, pointerY = 0, centerX = 0, centerY = 0, heldButton = 0, rotation = 0;
    int facets = 14;
    // False until the first move over the picture or the first tick; up to then the picture must
    // be the bare original.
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
        // Pressing at a new point counts as moving there first, under the grab in force before the
        // press.
        MoveTo(x, y);
        // Only the first button down chooses the grab. With left pressed at (10, 10), a right
        // press at (300, 120) still belongs to the picture: the apex becomes (300, 120) and
        // heldButton 1.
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
        // Any release that goes to the picture clears heldButton, even with another button still
        // down. If middle and then right are pressed, releasing middle stops the turning.
        if (grab_ == Grab::picture)
            heldButton = 0;
        // The grab lasts until the last button is up, so this must follow the handling of the
        // release itself.
        if (buttons_ == 0)
            grab_ = Grab::none;
    }
    void Tick()
    {
        // The rotation goes back to 0 only on a tick without turning. While the right button is
        // held it may grow past 6.2828.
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
        // Uses the pointer, not the apex, and takes the rotation and facet count as they are at
        // this moment.
        outline = OutlineAt(pointerX, pointerY, rotation, facets);
        drawn = true;
    }

    Grab grab_ = Grab::none;
    Qt::MouseButtons buttons_;
};

TEST_F(WedgeMouse, RandomInputLeavesExactlyTheCurrentOutlineInThePicture)
{
    // A fixed seed makes a failure repeatable with the same standard library; the distributions
    // may give other numbers with another one.
    const unsigned seed = 7031;
    std::mt19937 random(seed);
    // A pattern rather than white, so that pixels restored wrongly stand out. The copy below is
    // taken before Start, while no outline is in the picture.
    Doc().state.mainWindow->sourceImage->Picture().SetBitmap(PatternBitmap(241, 97, 5));
    const Pixels original = SourcePixels();
    Start();

    QAction* const items[]
        = { Doc().state.mainWindow->facetAction(6), Doc().state.mainWindow->facetAction(8),
              Doc().state.mainWindow->facetAction(10), Doc().state.mainWindow->facetAction(12),
              Doc().state.mainWindow->facetAction(14), Doc().state.mainWindow->facetAction(16),
              Doc().state.mainWindow->facetAction(18), Doc().state.mainWindow->facetAction(20) };
    // Runs parallel to items: one index picks both the menu action and the count the model takes.
    const int counts[] = { 6, 8, 10, 12, 14, 16, 18, 20 };
    const Qt::MouseButton buttons[] = { Qt::LeftButton, Qt::RightButton, Qt::MiddleButton };
    WedgeInputModel model;
    std::ostringstream log;
    const auto pick
        = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // A point over the client area (presses elsewhere would open the menu),
    // or anywhere while a button keeps the input.
    const auto point = [&](bool anywhere) {
        // Two points in three fall on the picture. The braces evaluate the picks from left to
        // right, which keeps the sequence fixed for a seed.
        if (pick(0, 2) != 0)
            return std::pair { pick(0, 240), pick(0, 96) };
        return anywhere ? std::pair { pick(-60, 320), pick(-40, 160) }
                        : std::pair { pick(-8, 320), pick(-1, 160) };
    };

    for (int step = 0; step < 600; ++step) {
        // Out of ten values, four move, two press or release, three tick and one changes the
        // facets.
        const int action = pick(0, 9);
        if (action <= 3) {
            const auto [x, y] = point(model.Buttons() != Qt::NoButton);
            log << "move " << x << "," << y << "; ";
            Move(x, y);
            model.MoveTo(x, y);
        } else if (action == 4 || action == 5) {
            const Qt::MouseButton button = buttons[pick(0, 2)];
            const auto [x, y] = point(model.Buttons() != Qt::NoButton);
            // A button already down is released, so no button is pressed twice in a row.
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
            // No draw here: the outline with the old count stays in the picture until the next
            // move or tick draws it anew.
            model.facets = counts[item];
        }
        const Pixels expected = model.drawn ? WithOutline(original, model.outline) : original;
        // Stops at the first difference, since later steps would only repeat it, and prints all
        // the input that led there.
        ASSERT_TRUE(SamePixels(Source(), expected))
            << "seed " << seed << ", step " << step << ": " << log.str();
        ASSERT_EQ(Doc().state.pointerX, model.pointerX) << "seed " << seed << ", step " << step;
        ASSERT_EQ(Doc().state.pointerY, model.pointerY) << "seed " << seed << ", step " << step;
        ASSERT_EQ(Doc().state.centerX, model.centerX) << "seed " << seed << ", step " << step;
        ASSERT_EQ(Doc().state.centerY, model.centerY) << "seed " << seed << ", step " << step;
        ASSERT_EQ(Doc().state.heldButton, model.heldButton)
            << "seed " << seed << ", step " << step << ": " << log.str();
        ASSERT_EQ(Doc().state.rotation, model.rotation) << "seed " << seed << ", step " << step;
        ASSERT_EQ(Doc().state.facetCount, model.facets);
    }
    EXPECT_TRUE(failures.empty());
}

} // namespace
