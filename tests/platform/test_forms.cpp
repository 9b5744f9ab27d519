// Forms: show and activate events, bounds, closing, mouse input that falls
// to the form, files dropped on it, the standard display of failures and the
// question box.

#include "common/drag_and_drop.h"
#include "common/window_system.h"
#include "graphics/exceptions.h"
#include "platform/application.h"
#include "platform/controls.h"
#include "platform/dispatch.h"
#include "platform/forms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

// Base of the other fixtures here: a fresh form for each test, with its show and activate events
// logged in events and the failures that reach the application hook in failures.
class Forms : public ::testing::Test
{
protected:
    // Runs once for each suite, before its first form is made; the message box tests compare their
    // window title with the one set here.
    static void SetUpTestSuite()
    {
        zentriscal::test::StartWindowSystem();
        Application->SetTitle("Zentriscal");
    }

    void SetUp() override
    {
        // With the hook in place no modal box opens, which would stop a test until somebody closed
        // it.
        Application->OnException
            = [this](const Exception& failure) { failures.push_back(failure.Message); };
        form = new TForm(Application);
        form->SetBounds(100, 80, 400, 300);
        form->OnShow = [this](TObject*) { events.push_back("OnShow"); };
        form->OnActivate = [this](TObject*) { events.push_back("OnActivate"); };
    }

    void TearDown() override
    {
        // Hides the form and delivers what is queued while the form and the hook still exist; only
        // then are both taken away.
        form->Hide();
        PumpMessages();
        Application->OnException = nullptr;
        // The form takes the components created on it with it.
        delete form;
        form = nullptr;
    }

    // Activation is granted by the window system some time after Show, so this runs the message
    // loop until it arrives. The result is false after 30 seconds without it, which callers assert
    // on.
    bool ShowAndActivate()
    {
        form->Show();
        return QTest::qWaitFor([this] { return form->Window()->isActiveWindow(); }, 30000);
    }

    // Turns client coordinates, in which the form reports the mouse, into window coordinates,
    // which the simulated input needs.
    QPoint InWindow(int x, int y) const
    {
        return form->ClientArea()->mapTo(form->Window(), QPoint(x, y));
    }

    TForm* form = nullptr;
    std::vector<std::string> events;
    std::vector<std::string> failures;
};

TEST_F(Forms, ShowRunsOnShowBeforeItReturnsAndOnActivateFollowsFromTheMessageLoop)
{
    form->SetWindowState(wsMaximized);
    form->Show();
    // Marks the return of Show in the same log, so the three entries prove the order.
    events.push_back("Show returned");
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->Window()->isActiveWindow(); }, 30000));

    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], "OnShow");
    EXPECT_EQ(events[1], "Show returned");
    EXPECT_EQ(events[2], "OnActivate");
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(form->Window()->isMaximized());

    // Showing a visible form again runs no second OnShow.
    form->Show();
    PumpMessages();
    // Counts OnShow alone, since activation may add entries of its own.
    EXPECT_EQ(std::count(events.begin(), events.end(), "OnShow"), 1);
}

TEST_F(Forms, HidingAndShowingAgainRunsOnShowAgain)
{
    ASSERT_TRUE(ShowAndActivate());
    form->Hide();
    EXPECT_FALSE(form->Visible());
    events.clear();

    form->Show();

    ASSERT_GE(events.size(), 1u);
    EXPECT_EQ(events[0], "OnShow");
}

TEST_F(Forms, MaximizedFormReportsAndRestoresItsNormalBounds)
{
    form->SetWindowState(wsMaximized);
    ASSERT_TRUE(ShowAndActivate());
    EXPECT_TRUE(form->Window()->isMaximized());
    EXPECT_NE(form->Window()->size(), QSize(400, 300));
    // While maximized the form answers with its normal bounds, here those given in SetUp.
    EXPECT_EQ(form->Left(), 100);
    EXPECT_EQ(form->Height(), 300);

    form->Window()->showNormal();
    PumpMessages();

    // The position is that of the window's frame, title bar included, whereas the size is that of
    // the area inside the frame.
    EXPECT_EQ(form->Window()->frameGeometry().topLeft(), QPoint(100, 80));
    EXPECT_EQ(form->Window()->size(), QSize(400, 300));

    // Moved and resized in its normal state, it reports where it is now.
    form->Window()->move(120, 70);
    form->Window()->resize(350, 250);
    PumpMessages();
    EXPECT_EQ(form->Left(), 120);
    EXPECT_EQ(form->Top(), 70);
    EXPECT_EQ(form->Width(), 350);
    EXPECT_EQ(form->Height(), 250);
}

TEST_F(Forms, CloseRunsOnCloseAndHidesTheFormUnlessTheHandlerSaysNone)
{
    for (const TCloseAction answer : { caHide, caNone }) {
        // Needed in each round, because a form closed with caHide is no longer visible.
        form->Show();
        int closes = 0;
        form->OnClose = [&](TObject* sender, TCloseAction& action) {
            EXPECT_EQ(sender, form);
            // Hiding is the preset answer, so a handler that leaves action alone lets the form
            // hide.
            EXPECT_EQ(action, caHide);
            action = answer;
            ++closes;
        };

        form->Close();

        EXPECT_EQ(closes, 1);
        EXPECT_EQ(form->Visible(), answer == caNone);
    }
}

// Mouse input over a control goes to the control only while it is enabled
// and visible; otherwise the form beneath it takes the press and the click.
struct RoutingCase
{
    // Becomes part of the test's name, so it has to stay within letters, digits and underscores.
    const char* name;
    bool enabled;
    bool visible;
    Qt::MouseButton button;
    // Presses on the form count for any button, clicks for the left one alone: a right press over
    // the disabled control gives 1 and 0.
    int formPresses;
    int formClicks;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const RoutingCase& c, std::ostream* out)
{
    *out << c.name;
}

class MouseRouting : public Forms, public ::testing::WithParamInterface<RoutingCase>
{
};

TEST_P(MouseRouting, FallsToTheFormPastDisabledAndHiddenControls)
{
    const RoutingCase& c = GetParam();
    auto* button = new TButton(form); // the form owns it
    // Covers x 20 to 119 and y 30 to 89, so the click at 50,60 below lands on it.
    button->SetBounds(20, 30, 100, 60);
    button->SetEnabled(c.enabled);
    button->SetVisible(c.visible);
    int buttonClicks = 0;
    button->OnClick = [&](TObject*) { ++buttonClicks; };
    int presses = 0, clicks = 0;
    // Stays empty until a press arrives, so no button value can be mistaken for one.
    std::optional<TMouseButton> pressed;
    int pressX = -1, pressY = -1;
    form->OnMouseDown = [&](TObject* sender, TMouseButton b, TShiftState, int x, int y) {
        EXPECT_EQ(sender, form);
        ++presses;
        pressed = b;
        pressX = x;
        pressY = y;
    };
    form->OnClick = [&](TObject*) { ++clicks; };
    ASSERT_TRUE(ShowAndActivate());

    // Sent to the native window and not to a widget, so Qt itself picks the receiver; that choice
    // is what is tested.
    QTest::mouseClick(form->Window()->windowHandle(), c.button, {}, InWindow(50, 60));
    PumpMessages();

    EXPECT_EQ(presses, c.formPresses);
    EXPECT_EQ(clicks, c.formClicks);
    EXPECT_EQ(buttonClicks, c.enabled && c.visible && c.button == Qt::LeftButton ? 1 : 0);
    if (c.formPresses) {
        ASSERT_TRUE(pressed.has_value());
        EXPECT_EQ(*pressed,
            c.button == Qt::LeftButton        ? mbLeft
                : c.button == Qt::RightButton ? mbRight
                                              : mbMiddle);
        // Measured from the form's client area; relative to the button the same point would be
        // 30,30.
        EXPECT_EQ(pressX, 50);
        EXPECT_EQ(pressY, 60);
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, MouseRouting,
    ::testing::Values(RoutingCase { "EnabledVisibleTakesIt", true, true, Qt::LeftButton, 0, 0 },
        RoutingCase { "DisabledLeft", false, true, Qt::LeftButton, 1, 1 },
        RoutingCase { "DisabledRight", false, true, Qt::RightButton, 1, 0 },
        RoutingCase { "HiddenLeft", true, false, Qt::LeftButton, 1, 1 },
        RoutingCase { "HiddenMiddle", true, false, Qt::MiddleButton, 1, 0 }),
    [](const ::testing::TestParamInfo<RoutingCase>& param) {
        return std::string(param.param.name);
    });

TEST_F(Forms, AClickReleasedOutsideTheFormIsNoClick)
{
    int clicks = 0;
    form->OnClick = [&](TObject*) { ++clicks; };
    ASSERT_TRUE(ShowAndActivate());
    QWindow* window = form->Window()->windowHandle();

    QTest::mousePress(window, Qt::LeftButton, {}, InWindow(50, 60));
    // 5000 pixels to the right is far outside the 400 pixel wide form.
    QTest::mouseRelease(window, Qt::LeftButton, {}, InWindow(50, 60) + QPoint(5000, 0));
    EXPECT_EQ(clicks, 0);

    // A second press shows that the lost click left nothing behind, and that a release 2 pixels
    // right and 1 down still counts as a click.
    QTest::mousePress(window, Qt::LeftButton, {}, InWindow(70, 60));
    QTest::mouseRelease(window, Qt::LeftButton, {}, InWindow(72, 61));
    EXPECT_EQ(clicks, 1);
}

// Every handler runs through Dispatch: a failure never unwinds through the
// toolkit; it reaches the standard display and the handler's earlier changes
// stay.
TEST_F(Forms, FailuresLeavingAHandlerReachTheStandardDisplay)
{
    struct Case
    {
        std::function<void()> fail;
        const char* message;
    };
    const Case cases[] = {
        { [] { throw InvalidOperationError("Can only modify an image if it contains a bitmap"); },
            "Can only modify an image if it contains a bitmap" },
        { [] { throw std::runtime_error("Something else"); }, "Something else" },
        { [] { throw std::bad_alloc(); }, "Out of system resources" },
    };
    // bad_alloc is shown with a fixed text, the other two with the message they carry.
    for (const Case& c : cases) {
        failures.clear();
        int before = 0;
        Dispatch([&] {
            // Set before the failure to show that nothing is rolled back.
            before = 1;
            c.fail();
        });
        EXPECT_EQ(before, 1);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0], c.message);
    }
}

// Without a hook the standard display is a modal box: titled with the
// application's title, a stop icon, an OK button, the message with the "."
// rule.
struct BoxCase
{
    const char* message;
    const char* shown;
};

// The quotes make a trailing space visible, as in "Cannot create file ".
void PrintTo(const BoxCase& box, std::ostream* out)
{
    *out << '"' << box.message << '"';
}

class ErrorBox : public Forms, public ::testing::WithParamInterface<BoxCase>
{
};

TEST_P(ErrorBox, ShowsTheMessageInAModalStopBox)
{
    Application->OnException = nullptr;
    struct Seen
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QList<QAbstractButton*> buttons;
        bool okButton;
    };
    std::optional<Seen> seen;
    // ShowException blocks until its box is closed, so the inspection is queued beforehand and
    // runs inside the box's own message loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Copied while the box is open. The button pointers are not followed later, only counted.
        seen = Seen { box->windowTitle(), box->text(), box->icon(), box->buttons(),
            box->button(QMessageBox::Ok) != nullptr };
        // Closing the box is what lets ShowException return.
        box->button(QMessageBox::Ok)->click();
    });

    Application->ShowException(Exception(GetParam().message));

    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->title.toStdString(), "Zentriscal");
    EXPECT_EQ(seen->text.toStdString(), GetParam().shown);
    EXPECT_EQ(seen->icon, QMessageBox::Critical);
    EXPECT_EQ(seen->buttons.size(), 1);
    EXPECT_TRUE(seen->okButton);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Messages, ErrorBox,
    ::testing::Values(BoxCase { "Cannot open file a.bmp", "Cannot open file a.bmp." },
        BoxCase {
            "Unknown picture file extension (.txt)", "Unknown picture file extension (.txt)" },
        BoxCase { "Cannot create file ", "Cannot create file " },
        BoxCase { "Can only modify an image if it contains a bitmap",
            "Can only modify an image if it contains a bitmap." }));

// Without a hook a question is a modal box: the application's title, a
// question icon, the question as given, the buttons Yes and No with No the
// default. Only Yes answers yes.
struct Reply
{
    const char* label;
    // Has to close the box in its own way, or AskYesNo would not return.
    std::function<void(QMessageBox* box)> give;
    bool yes;
};

void PrintTo(const Reply& reply, std::ostream* out)
{
    *out << reply.label;
}

class QuestionBox : public Forms, public ::testing::WithParamInterface<Reply>
{
};

TEST_P(QuestionBox, AsksInAModalBoxWhereOnlyYesSaysYes)
{
    // A hook left over from another test would answer in place of the box.
    ASSERT_FALSE(Application->OnQuestion);
    struct Seen
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
    };
    std::optional<Seen> seen;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Read before give runs, since that closes the box; the default button is stored as an
        // enum value and not as a pointer.
        seen = Seen { box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
            box->standardButton(box->defaultButton()) };
        GetParam().give(box);
    });

    const bool yes = Application->AskYesNo("Replace /tmp/pictures/out.png?");

    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->title.toStdString(), "Zentriscal");
    EXPECT_EQ(seen->text.toStdString(), "Replace /tmp/pictures/out.png?");
    EXPECT_EQ(seen->icon, QMessageBox::Question);
    EXPECT_EQ(seen->buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(seen->defaultButton, QMessageBox::No);
    EXPECT_EQ(yes, GetParam().yes);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Return presses the default button, No. Escape and the close box must come out as a no as well.
INSTANTIATE_TEST_SUITE_P(Replies, QuestionBox,
    ::testing::Values(
        Reply { "Yes", [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); }, true },
        Reply { "No", [](QMessageBox* box) { box->button(QMessageBox::No)->click(); }, false },
        Reply { "Return", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, false },
        Reply { "Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, false },
        Reply { "CloseBox", [](QMessageBox* box) { box->close(); }, false }),
    [](const ::testing::TestParamInfo<Reply>& param) { return param.param.label; });

TEST_F(Forms, AQuestionHookAnswersInsteadOfABox)
{
    std::vector<std::string> asked;
    for (const bool answer : { true, false }) {
        Application->OnQuestion = [&](const std::string& question) {
            asked.push_back(question);
            // No box may be open while the hook is asked.
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            return answer;
        };
        EXPECT_EQ(Application->AskYesNo("Replace a.bmp?"), answer);
    }
    // The hook refers to locals of this test, and the question box tests need it unset.
    Application->OnQuestion = nullptr;
    EXPECT_EQ(asked, (std::vector<std::string> { "Replace a.bmp?", "Replace a.bmp?" }));
}

// Files dragged from another program onto a form: taken only while the form
// has a handler, only when the drag carries local files, and only as a
// copy, never as a move (which would let the drag's source delete them).
// The handler gets the local files from the message loop, after the drop.
class FileDrops : public Forms
{
protected:
    // Forms::SetUp has to come first, as it creates the form. If the form does not become active,
    // the fatal assertion keeps the test body from running.
    void SetUp() override
    {
        Forms::SetUp();
        ASSERT_TRUE(ShowAndActivate());
    }

    // Offers copy and move unless told otherwise, so an accepted drag shows which of them the form
    // picks.
    test::DragResult Drag(
        const QList<QUrl>& items, Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction)
    {
        return test::DragOnto(form->Window(), InWindow(50, 40), items, offered);
    }

    // One entry for each call of the handler, holding the files of that drop.
    std::vector<std::vector<std::string>> drops;
};

TEST_F(FileDrops, TakesLocalFilesAsACopyAndHandsThemOverFromTheMessageLoop)
{
    form->OnDropFiles = [this](TObject* sender, const std::vector<std::string>& files) {
        EXPECT_EQ(sender, form);
        drops.push_back(files);
    };

    // Three items, of which the web address is left out, so two paths arrive, in their order. The
    // blank in the first name must come through unchanged.
    const test::DragResult result = Drag({ QUrl::fromLocalFile("/tmp/pictures/a b.png"),
        QUrl("https://example.org/c.png"), QUrl::fromLocalFile("/tmp/pictures/d.bmp") });

    EXPECT_TRUE(result.entered);
    EXPECT_TRUE(result.dropped);
    EXPECT_EQ(result.action, Qt::CopyAction);
    EXPECT_TRUE(drops.empty()) << "the handler runs after the drop was answered";
    PumpMessages();
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(
        drops[0], (std::vector<std::string> { "/tmp/pictures/a b.png", "/tmp/pictures/d.bmp" }));
}

TEST_F(FileDrops, RefusesDragsItCannotTake)
{
    struct Case
    {
        const char* label;
        bool handler;
        QList<QUrl> items;
        Qt::DropActions offered;
    };
    const QList<QUrl> local = { QUrl::fromLocalFile("/tmp/pictures/a.png") };
    const Case cases[] = {
        { "no handler", false, local, Qt::CopyAction },
        { "no local file", true, { QUrl("https://example.org/a.png") }, Qt::CopyAction },
        { "nothing at all", true, {}, Qt::CopyAction },
        { "only a move offered", true, local, Qt::MoveAction },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Takes off the handler of the case before, so each case starts without one.
        form->OnDropFiles = nullptr;
        if (c.handler)
            form->OnDropFiles = [this](TObject*, const std::vector<std::string>& files) {
                drops.push_back(files);
            };
        const test::DragResult result = Drag(c.items, c.offered);
        // The refusal comes as the drag enters, before a drop is possible.
        EXPECT_FALSE(result.entered);
        // Delivers any queued handler call before the check, which could otherwise pass too early.
        PumpMessages();
        EXPECT_TRUE(drops.empty());
    }
}

TEST_F(FileDrops, AFailureOfTheHandlerReachesTheStandardDisplay)
{
    form->OnDropFiles = [](TObject*, const std::vector<std::string>& files) {
        throw InvalidOperationError("Cannot open file " + files.front());
    };
    // The drop is answered as taken before the handler runs, so its later failure can't change the
    // answer and goes to OnException.
    ASSERT_TRUE(Drag({ QUrl::fromLocalFile("/tmp/pictures/gone.bmp") }).dropped);
    PumpMessages();
    EXPECT_EQ(failures, (std::vector<std::string> { "Cannot open file /tmp/pictures/gone.bmp" }));
}

} // namespace

namespace {

TEST_F(Forms, ResizingTellsTheFormItsClientSize)
{
    std::vector<std::pair<int, int>> sizes;
    // Showing the form may already add sizes, so the test waits for the last one to reach a width
    // of 500.
    form->OnResize
        = [&](TObject*) { sizes.emplace_back(form->ClientWidth(), form->ClientHeight()); };
    ASSERT_TRUE(ShowAndActivate());
    form->Window()->resize(500, 350);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !sizes.empty() && sizes.back().first == 500; }, 30000));
    // No menu bar: the client area is the whole window.
    EXPECT_EQ(sizes.back(), std::make_pair(500, 350));
}

TEST_F(Forms, TheWheelGoesToTheFormWhichMayTakeItOrLeaveItToTheScrollArea)
{
    auto* wide = new TButton(form);
    wide->SetBounds(0, 0, 2000, 1500); // the client area scrolls
    std::vector<std::string> turns;
    form->OnMouseWheel = [&](TObject*, TShiftState shift, int delta, int x, int y, bool& handled) {
        turns.push_back(std::to_string(delta) + " at " + std::to_string(x) + "," + std::to_string(y)
            + ((shift & ssCtrl) ? " ctrl" : ""));
        // handled is the handler's answer to the form: only a turn with Ctrl held is taken here.
        handled = (shift & ssCtrl) != 0;
    };
    wide->SetEnabled(false); // input over it falls to the form
    ASSERT_TRUE(ShowAndActivate());
    PumpMessages(); // the scroll bars take their ranges
    const QPoint at = InWindow(50, 60);
    // One notch towards the user, 120 units in Qt's count, is reported as a delta of -120. With
    // Ctrl the event must end up accepted.
    QWheelEvent taken(at, form->Window()->mapToGlobal(at), {}, { 0, -120 }, Qt::NoButton,
        Qt::ControlModifier, Qt::NoScrollPhase, false);
    // Goes to the widget under the point, while the second event goes straight to the client area;
    // both must reach the form's handler.
    QApplication::sendEvent(form->Window()->childAt(at), &taken);
    EXPECT_TRUE(taken.isAccepted());
    QWheelEvent scrolls(at, form->Window()->mapToGlobal(at), {}, { 0, -120 }, Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form->ClientArea(), &scrolls);
    EXPECT_EQ(turns, (std::vector<std::string> { "-120 at 50,60 ctrl", "-120 at 50,60" }));
    // Not taken: left to the scroll area.
    EXPECT_FALSE(scrolls.isAccepted());

    // In range because the button makes the content 2000 by 1500 pixels, far more than the 400 by
    // 300 window shows.
    form->ScrollTo(300, 200);
    EXPECT_EQ(form->ScrollLeft(), 300);
    EXPECT_EQ(form->ScrollTop(), 200);
}

TEST_F(Forms, EscPressesTheCancelButton)
{
    auto* cancel = new TButton(form);
    auto* other = new TButton(form);
    cancel->SetBounds(10, 10, 80, 30);
    other->SetBounds(100, 10, 80, 30);
    std::vector<std::string> clicks;
    cancel->OnClick = [&](TObject*) { clicks.push_back("cancel"); };
    other->OnClick = [&](TObject*) { clicks.push_back("other"); };
    cancel->SetCancel(true);
    EXPECT_TRUE(cancel->Cancel());
    ASSERT_TRUE(ShowAndActivate());
    // The key goes to the form's window and not to the button, which doesn't need the focus.
    QTest::keyClick(form->Window(), Qt::Key_Escape);
    PumpMessages();
    EXPECT_EQ(clicks, (std::vector<std::string> { "cancel" }));
    cancel->SetCancel(false);
    QTest::keyClick(form->Window(), Qt::Key_Escape);
    PumpMessages();
    // Still one click in all, so with Cancel off Escape presses neither button.
    EXPECT_EQ(clicks.size(), 1u);
}

} // namespace
