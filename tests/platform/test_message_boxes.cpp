// The application's standard display of failures and its question box:
// modal boxes, or the hooks that answer instead of them; and the one door
// through which handlers run.

#include "common/window_system.h"
#include "graphics/exceptions.h"
#include "platform/application.h"
#include "platform/dispatch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

// Checks both ways a failure or a question can be answered: by a hook on the application, or by a
// real message box when no hook is set. The fixture installs an exception hook that collects
// messages, and the box tests for failures take it away again. A modal box blocks its caller, so
// those tests queue a zero-delay timer before the call; it fires inside the box's own event loop,
// copies what the box shows and then closes it. The checks on that copy run after the call has
// returned.
class MessageBoxes : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        zentriscal::test::StartWindowSystem();
        // The boxes use this as their window title, and both box tests compare against it.
        App().SetTitle("Zentriscal");
    }

    void SetUp() override
    {
        App().OnException
            = [this](const Exception& failure) { failures.push_back(failure.Message); };
    }

    void TearDown() override
    {
        // Pumped while the hook is still set, so a late failure lands in the list instead of
        // opening a modal box that nobody closes.
        PumpMessages();
        App().OnException = nullptr;
    }

    std::vector<std::string> failures;
};

// Every handler runs through Dispatch: a failure never unwinds through the
// toolkit; it reaches the standard display and the handler's earlier changes
// stay.
TEST_F(MessageBoxes, FailuresLeavingAHandlerReachTheStandardDisplay)
{
    struct Case
    {
        std::function<void()> fail;
        const char* message;
    };
    // One case for the program's own exception type, one for a standard exception, whose own text
    // is shown, and one for bad_alloc, which is shown with a fixed text instead.
    const Case cases[] = {
        { [] { throw InvalidOperationError("Can only modify an image if it contains a bitmap"); },
            "Can only modify an image if it contains a bitmap" },
        { [] { throw std::runtime_error("Something else"); }, "Something else" },
        { [] { throw std::bad_alloc(); }, "Out of system resources" },
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the size check below counts the failures of this case alone.
        failures.clear();
        int before = 0;
        Dispatch([&] {
            // Set before the throw; it must still be 1 afterwards, since Dispatch undoes nothing.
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

// GoogleTest finds this by argument lookup and uses it to print the parameter in its output.
void PrintTo(const BoxCase& box, std::ostream* out)
{
    *out << '"' << box.message << '"';
}

class ErrorBox : public MessageBoxes, public ::testing::WithParamInterface<BoxCase>
{
};

TEST_P(ErrorBox, ShowsTheMessageInAModalStopBox)
{
    // With the fixture's hook in place the failure would go to the list and no box would open.
    App().OnException = nullptr;
    // A copy of the box's state, because the box may be gone once ShowException returns. The
    // button pointers may be gone too, so only their number is read later.
    struct Seen
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QList<QAbstractButton*> buttons;
        bool okButton;
    };
    std::optional<Seen> seen;
    // The timer has to be queued first: ShowException does not return until the box is closed, and
    // the click below is what closes it.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A fatal assertion in a lambda leaves only the lambda, so the test body checks separately
        // that seen was filled.
        ASSERT_NE(box, nullptr);
        seen = Seen { box->windowTitle(), box->text(), box->icon(), box->buttons(),
            box->button(QMessageBox::Ok) != nullptr };
        box->button(QMessageBox::Ok)->click();
    });

    App().ShowException(Exception(GetParam().message));

    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->title.toStdString(), "Zentriscal");
    EXPECT_EQ(seen->text.toStdString(), GetParam().shown);
    EXPECT_EQ(seen->icon, QMessageBox::Critical);
    EXPECT_EQ(seen->buttons.size(), 1);
    EXPECT_TRUE(seen->okButton);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A message ending in a letter gains a full stop, as in "a.bmp" to "a.bmp."; those ending in ")"
// or a space are shown unchanged.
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
    // Also used as the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* label;
    // Runs inside the box's event loop and has to close the box, or AskYesNo would not return.
    std::function<void(QMessageBox* box)> give;
    bool yes;
};

void PrintTo(const Reply& reply, std::ostream* out)
{
    *out << reply.label;
}

class QuestionBox : public MessageBoxes, public ::testing::WithParamInterface<Reply>
{
};

TEST_P(QuestionBox, AsksInAModalBoxWhereOnlyYesSaysYes)
{
    // A hook left over from another test would answer the question, and no box would appear.
    ASSERT_FALSE(App().OnQuestion);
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
        // defaultButton gives a pointer to the button; standardButton turns it into the enum value
        // compared below.
        seen = Seen { box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
            box->standardButton(box->defaultButton()) };
        GetParam().give(box);
    });

    const bool yes = App().AskYesNo("Replace /tmp/pictures/out.png?");

    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->title.toStdString(), "Zentriscal");
    EXPECT_EQ(seen->text.toStdString(), "Replace /tmp/pictures/out.png?");
    EXPECT_EQ(seen->icon, QMessageBox::Question);
    EXPECT_EQ(seen->buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(seen->defaultButton, QMessageBox::No);
    EXPECT_EQ(yes, GetParam().yes);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Return presses the default button, which is No, and Escape and the close box must also count as
// no. Of the five replies, only Yes expects true.
INSTANTIATE_TEST_SUITE_P(Replies, QuestionBox,
    ::testing::Values(
        Reply { "Yes", [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); }, true },
        Reply { "No", [](QMessageBox* box) { box->button(QMessageBox::No)->click(); }, false },
        Reply { "Return", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, false },
        Reply { "Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, false },
        Reply { "CloseBox", [](QMessageBox* box) { box->close(); }, false }),
    [](const ::testing::TestParamInfo<Reply>& param) { return param.param.label; });

TEST_F(MessageBoxes, AQuestionHookAnswersInsteadOfABox)
{
    std::vector<std::string> asked;
    // Both answers are tried, so a fixed result from AskYesNo would fail one of the rounds.
    for (const bool answer : { true, false }) {
        App().OnQuestion = [&](const std::string& question) {
            asked.push_back(question);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            return answer;
        };
        EXPECT_EQ(App().AskYesNo("Replace a.bmp?"), answer);
    }
    // The hook refers to locals of this test, and TearDown clears only the exception hook, so it
    // must be removed here.
    App().OnQuestion = nullptr;
    EXPECT_EQ(asked, (std::vector<std::string> { "Replace a.bmp?", "Replace a.bmp?" }));
}

} // namespace
