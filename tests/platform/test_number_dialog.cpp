// The number dialog: labelled fields filled in, real keys typed into it
// (Enter is OK, Esc is Cancel), a refusal shown in the dialog with its field
// focused, centred on its parent, and never left hanging by a test.

#include "common/window_system.h"
#include "graphics/exceptions.h"
#include "platform/application.h"
#include "platform/number_dialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

// Runs the number dialog over a real, active parent window. AskNumbers blocks while the dialog is
// open, so a test sets the dialog-open hook first; the hook plays the user, by typing keys or
// through the input object it is given, and notes what it sees. The fixture's check function
// records the texts it receives and answers from a queue of refusals, accepting once that queue is
// empty. The result and the notes are compared after AskNumbers returns.
class NumberDialogs : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { zentriscal::test::StartWindowSystem(); }

    void SetUp() override
    {
        App().OnException
            = [this](const Exception& failure) { failures.push_back(failure.Message); };
        form = new QMainWindow();
        form->setGeometry(100, 80, 400, 300);
        form->show();
        form->activateWindow();
        // Key events depend on the focus, so the parent must be active before a dialog opens over
        // it.
        ASSERT_TRUE(QTest::qWaitFor([this] { return form->isActiveWindow(); }, 30000));
        question.title = "Numbers";
        question.fields = { { "Width:", "640" }, { "Height:", "480" } };
        // Refusals are used up one per call. With one queued, the first OK is refused and the
        // second accepted; with none, the first OK is accepted.
        question.check = [this](const std::vector<std::string>& texts) {
            checked.push_back(texts);
            return refusals.empty() ? std::nullopt : Next(refusals);
        };
    }

    void TearDown() override
    {
        // The tests' hooks refer to locals of a test body that has already returned, so this goes
        // before anything is pumped.
        App().OnNumberDialogOpen = nullptr;
        form->hide();
        PumpMessages();
        App().OnException = nullptr;
        delete form;
    }

    // Takes the front entry off the list, which must not be empty. It returns an optional so that
    // both branches of the conditional in SetUp have a common type.
    static std::optional<FieldRefusal> Next(std::vector<FieldRefusal>& list)
    {
        FieldRefusal first = list.front();
        list.erase(list.begin());
        return first;
    }

    // Keys typed as a person types them, into the field with the focus.
    static QWidget* Focused()
    {
        QWidget* dialog = QApplication::activeModalWidget();
        return dialog ? dialog->focusWidget() : nullptr;
    }
    // The target is looked up again on every call, so keys sent after a Tab go to the next field.
    // A modal dialog must be open.
    static void Keys(const char* text) { QTest::keyClicks(Focused(), text); }
    static void Key(Qt::Key key) { QTest::keyClick(Focused(), key); }

    QMainWindow* form = nullptr;
    NumberQuestion question;
    std::vector<FieldRefusal> refusals;
    // One entry per call of the check, holding the texts of all fields in order.
    std::vector<std::vector<std::string>> checked;
    std::vector<std::string> failures;
};

TEST_F(NumberDialogs, FieldsAreFilledTheFirstIsFocusedAndEnterTakesWhatWasTyped)
{
    std::vector<std::string> labels;
    int focused = -1;
    int tabbedTo = -1;
    // Runs while the dialog is open; the Return at its end is what lets AskNumbers finish.
    App().OnNumberDialogOpen = [&](NumberDialogInput& dialog) {
        labels = { dialog.Label(0), dialog.Label(1) };
        focused = dialog.FocusedField();
        // The first field's text is selected: typing replaces it.
        Keys("1024");
        Key(Qt::Key_Tab);
        tabbedTo = dialog.FocusedField();
        // Ctrl+A selects the old 480, so typing 768 replaces it rather than adding to it.
        QTest::keyClick(Focused(), Qt::Key_A, Qt::ControlModifier);
        Keys("768");
        Key(Qt::Key_Return);
    };
    const auto answer = AskNumbers(form, question);
    EXPECT_EQ(labels, (std::vector<std::string> { "Width:", "Height:" }));
    EXPECT_EQ(focused, 0);
    EXPECT_EQ(tabbedTo, 1);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, (std::vector<std::string> { "1024", "768" }));
    // A single entry: moving between the fields runs no check, only Return does.
    EXPECT_EQ(checked, (std::vector<std::vector<std::string>> { { "1024", "768" } }));
    EXPECT_TRUE(failures.empty());
}

TEST_F(NumberDialogs, EscapeAndTheCloseBoxCancel)
{
    App().OnNumberDialogOpen = [](NumberDialogInput&) {
        // Text is typed first to show that Escape drops it: no answer comes back and the check is
        // not called.
        Keys("5");
        Key(Qt::Key_Escape);
    };
    EXPECT_FALSE(AskNumbers(form, question).has_value());
    App().OnNumberDialogOpen
        = [](NumberDialogInput&) { QApplication::activeModalWidget()->close(); };
    EXPECT_FALSE(AskNumbers(form, question).has_value());
    EXPECT_TRUE(checked.empty()) << "Cancel checks nothing";
}

TEST_F(NumberDialogs, ARefusalIsShownInTheDialogWithItsFieldFocused)
{
    // Field numbers start at 0, so 1 is the height.
    refusals = { FieldRefusal { 1, "Height must be 1 or more." } };
    std::string message;
    bool open = false;
    int focused = -1;
    App().OnNumberDialogOpen = [&](NumberDialogInput& dialog) {
        EXPECT_EQ(dialog.Message(), "");
        dialog.Type(1, "0");
        // This Enter uses up the only queued refusal, so the dialog stays open. The later Enter
        // finds the queue empty and is accepted, which makes two checks in all.
        dialog.PressEnter();
        message = dialog.Message();
        open = dialog.Open();
        focused = dialog.FocusedField();
        // The refused field's text is selected: typing replaces it.
        Keys("2");
        dialog.PressEnter();
    };
    const auto answer = AskNumbers(form, question);
    EXPECT_EQ(message, "Height must be 1 or more.");
    EXPECT_TRUE(open);
    EXPECT_EQ(focused, 1);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, (std::vector<std::string> { "640", "2" }));
    EXPECT_EQ(checked.size(), 2u);
}

TEST_F(NumberDialogs, AFailingCheckIsShownAndTheDialogStaysOpen)
{
    // The return type has to be written out: a body that only throws would be deduced as returning
    // void.
    question.check = [](const std::vector<std::string>&) -> std::optional<FieldRefusal> {
        throw Exception("Cannot check the numbers");
    };
    bool open = false;
    App().OnNumberDialogOpen = [&](NumberDialogInput& dialog) {
        dialog.PressEnter();
        open = dialog.Open();
    };
    // Left open by its answer, the dialog is cancelled.
    EXPECT_FALSE(AskNumbers(form, question).has_value());
    EXPECT_TRUE(open);
    // The failure travels through the application's exception hook, not through AskNumbers, which
    // returns normally.
    EXPECT_EQ(failures, (std::vector<std::string> { "Cannot check the numbers" }));
}

TEST_F(NumberDialogs, OpensCentredOnItsParent)
{
    std::pair<int, int> centre, parentCentre;
    App().OnNumberDialogOpen = [&](NumberDialogInput& dialog) {
        // Both points are read while the dialog is open and compared only after Escape has closed
        // it.
        centre = dialog.Centre();
        parentCentre = dialog.ParentCentre();
        dialog.PressEscape();
    };
    AskNumbers(form, question);
    // frameGeometry includes the window's title bar and borders, which geometry leaves out, so the
    // centre is that of the whole window.
    const QPoint formCentre = form->frameGeometry().center();
    EXPECT_EQ(parentCentre, std::make_pair(formCentre.x(), formCentre.y()));
    EXPECT_EQ(centre, parentCentre);
}

} // namespace
