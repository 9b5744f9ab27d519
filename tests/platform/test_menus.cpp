// Menus: the menu bar shows the items in the order they were added, a
// submenu holds its items, and choosing an item runs its handler from the
// message loop.

#include "common/window_system.h"
#include "graphics/exceptions.h"
#include "platform/application.h"
#include "platform/forms.h"
#include "platform/menus.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

// Builds menus on a fresh form for each test and drives them as a user would, by triggering the Qt
// action behind an item or by sending keys to the form's window. Choosing an item only queues a
// command, so a test pumps messages before it looks at what the handlers did; Click is the direct
// path that needs no pump. A failure that leaves a handler comes back through the application's
// exception hook into a list the tests read, and that hook stays set until the last pump is over.
class Menus : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { zentriscal::test::StartWindowSystem(); }

    void SetUp() override
    {
        // The hook captures this fixture, so TearDown has to clear it before the fixture goes
        // away.
        Application->OnException
            = [this](const Exception& failure) { failures.push_back(failure.Message); };
        form = new TForm(Application);
        menu = new TMainMenu(form); // the form owns its menu and items
    }

    void TearDown() override
    {
        // Hiding and pumping come first so that commands still queued run while the items and the
        // hook exist, not after the form is deleted.
        form->Hide();
        PumpMessages();
        Application->OnException = nullptr;
        // The form takes the components created on it with it.
        delete form;
        form = nullptr;
    }

    // The owner only settles who deletes the item. It appears nowhere until it is passed to Add on
    // the menu or on another item.
    TMenuItem* Item(const char* caption, TObject* owner)
    {
        auto* item = new TMenuItem(owner);
        item->SetCaption(caption);
        return item;
    }

    TForm* form = nullptr;
    TMainMenu* menu = nullptr;
    std::vector<std::string> failures;
};

TEST_F(Menus, TheMenuBarShowsItemsAndSubmenusInOrder)
{
    TMenuItem* first = Item("First", form);
    TMenuItem* counts = Item("counts?", form);
    TMenuItem* last = Item("Last", form);
    // The submenu is filled before counts joins the menu, so the bar has to take over children
    // that are already there.
    for (const char* caption : { "6", "8", "10" })
        counts->Add(Item(caption, form));
    for (TMenuItem* item : { first, counts, last })
        menu->Add(item);

    QMenuBar* bar = form->Window()->menuBar();
    ASSERT_EQ(bar, menu->Bar());
    const QList<QAction*> shown = bar->actions();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0]->text(), "First");
    EXPECT_EQ(shown[1]->text(), "counts?");
    EXPECT_EQ(shown[2]->text(), "Last");
    // An item without children is a plain action; counts has three, so its action carries a QMenu.
    EXPECT_EQ(shown[0]->menu(), nullptr);
    ASSERT_NE(shown[1]->menu(), nullptr);
    EXPECT_EQ(shown[1]->menu()->title(), "counts?");
    const QList<QAction*> inside = shown[1]->menu()->actions();
    ASSERT_EQ(inside.size(), 3);
    EXPECT_EQ(inside[0]->text(), "6");
    EXPECT_EQ(inside[2]->text(), "10");
    EXPECT_EQ(counts->Count(), 3);
    EXPECT_EQ(counts->Items(1)->Caption(), "8");
    EXPECT_EQ(menu->Count(), 3);
    EXPECT_EQ(menu->Items(2), last);
}

TEST_F(Menus, ChoosingAnItemRunsItsHandlerFromTheMessageLoopOnce)
{
    TMenuItem* item = Item("Go", form);
    menu->Add(item);
    std::vector<TObject*> senders;
    item->OnClick = [&](TObject* sender) { senders.push_back(sender); };

    // trigger emits its signal synchronously, so a handler connected straight to it would have
    // filled senders before the next line.
    item->Action()->trigger();
    // Not inside the menu's own handling: the command waits for the loop.
    EXPECT_TRUE(senders.empty());
    PumpMessages();
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], item);
    // The second pump shows that the command was taken off the queue when it ran: one choice gives
    // one call.
    PumpMessages();
    EXPECT_EQ(senders.size(), 1u);

    // Click does what choosing does, at once.
    item->Click();
    EXPECT_EQ(senders.size(), 2u);
}

TEST_F(Menus, AHandlersFailureReachesTheStandardDisplayAndTheLoopGoesOn)
{
    TMenuItem* failing = Item("Fail", form);
    TMenuItem* next = Item("Next", form);
    menu->Add(failing);
    menu->Add(next);
    bool nextRan = false;
    failing->OnClick = [](TObject*) { throw FileOpenError("Cannot open file x.bmp"); };
    next->OnClick = [&](TObject*) { nextRan = true; };

    // Both commands are waiting when the first one throws, so a single pump has to survive the
    // failure and still run the second.
    failing->Action()->trigger();
    next->Action()->trigger();
    PumpMessages();

    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "Cannot open file x.bmp");
    EXPECT_TRUE(nextRan);
}

TEST_F(Menus, AnItemWithoutAHandlerDoesNothing)
{
    TMenuItem* item = Item("Nothing", form);
    menu->Add(item);
    item->Action()->trigger();
    PumpMessages();
    item->Click();
    EXPECT_TRUE(failures.empty());
}

} // namespace

namespace {

TEST_F(Menus, AKeyChoosesItsItemAndTheMenuShowsIt)
{
    TMenuItem* counts = Item("counts?", form);
    TMenuItem* more = Item("More", form);
    TMenuItem* top = Item("Go", form);
    // This item sits in a submenu that is not opened here, so its key has to work while the item
    // is out of sight.
    counts->Add(more);
    menu->Add(counts);
    menu->Add(top);
    more->SetShortCut("]");
    top->SetShortCut("F5");
    top->AddSecondaryShortCut("Ctrl+G");
    EXPECT_EQ(more->ShortCut(), "]");
    EXPECT_EQ(top->ShortCut(), "F5");
    EXPECT_EQ(more->Action()->shortcut(), QKeySequence("]"));
    std::vector<std::string> chosen;
    more->OnClick = [&](TObject*) { chosen.push_back("More"); };
    top->OnClick = [&](TObject*) { chosen.push_back("Go"); };
    form->Show();
    // Qt delivers shortcuts to the active window, so keys sent before activation could be lost.
    // The wait gives up after 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->Window()->isActiveWindow(); }, 30000));

    QTest::keyClick(form->Window(), Qt::Key_BracketRight);
    QTest::keyClick(form->Window(), Qt::Key_F5);
    QTest::keyClick(form->Window(), Qt::Key_G, Qt::ControlModifier);
    // No item has F6, so this key must add nothing to the list.
    QTest::keyClick(form->Window(), Qt::Key_F6);
    PumpMessages();
    // The bracket gives More, F5 gives Go and Ctrl+G gives Go again through the secondary
    // shortcut: three entries from four keys.
    EXPECT_EQ(chosen, (std::vector<std::string> { "More", "Go", "Go" }));
}

TEST_F(Menus, CheckMarksChangeOnlyAsTheProgramSaysUnlessTheItemChecksItself)
{
    TMenuItem* count = Item("14", form);
    TMenuItem* live = Item("Live", form);
    // The caption "-" turns an item into a separator line.
    TMenuItem* line = Item("-", form);
    menu->Add(count);
    menu->Add(line);
    menu->Add(live);
    EXPECT_TRUE(line->Action()->isSeparator());
    live->SetAutoCheck(true);
    std::vector<bool> seenByHandler;
    live->OnClick = [&](TObject*) { seenByHandler.push_back(live->Checked()); };

    count->SetChecked(true);
    EXPECT_TRUE(count->Action()->isChecked());
    // Choosing a plain item leaves its mark as the program set it.
    count->Action()->trigger();
    // Qt flips a checkable action when it is triggered, so the mark is checked here, before the
    // loop runs, and again after the pump.
    EXPECT_TRUE(count->Action()->isChecked());
    PumpMessages();
    EXPECT_TRUE(count->Checked());
    EXPECT_TRUE(count->Action()->isChecked());
    count->SetChecked(false);
    EXPECT_FALSE(count->Action()->isChecked());

    // An item that checks itself turns over before its handler runs.
    live->Action()->trigger();
    PumpMessages();
    live->Action()->trigger();
    PumpMessages();
    // Live starts unchecked: the first choice turns it on and the handler sees true, the second
    // turns it off and the handler sees false.
    EXPECT_EQ(seenByHandler, (std::vector<bool> { true, false }));
    EXPECT_FALSE(live->Action()->isChecked());
}

} // namespace
