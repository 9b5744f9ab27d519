#include "main_window_fixture.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

using namespace zentriscal;
using namespace zentriscal::testing;

namespace {

using MainWindowStartUp = MainWindowFixture;

std::string WorkingDirectory()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

} // namespace

TEST_F(MainWindowStartUp, CreationSetsTheFlagsBeforeAnythingIsShown)
{
    EXPECT_EQ(Application->MainForm(), shared.Form1);
    EXPECT_EQ(Application->Title(), "Zentriscal");
    EXPECT_EQ(shared.stopFlag, 1);
    EXPECT_EQ(shared.facetCount, 14);
    EXPECT_EQ(std::string(shared.startDir), WorkingDirectory());
    EXPECT_FALSE(shared.Form1->Visible());
    EXPECT_FALSE(Form2->Visible());
    EXPECT_FALSE(shared.Form1->Timer1->Enabled());
    EXPECT_FALSE(shared.Form1->CheckBox1->Checked());
    EXPECT_TRUE(shared.Form1->Image1->AutoSize());
    EXPECT_TRUE(shared.Form1->Image2->AutoSize());
    EXPECT_TRUE(formEvents.empty());
}

TEST_F(MainWindowStartUp, ShowsTheMaximizedMainWindowInTheSourceView)
{
    Application->ShowMainForm();
    // No picture is loaded. Checked before the messages are pumped: the
    // wedge timer's first tick draws the outline into a blank picture of the
    // control's size, and on a busy machine it may come within the pump.
    EXPECT_EQ(shared.Form1->Image1->Picture().Graphic(), nullptr);
    EXPECT_EQ(shared.Form1->Image2->Picture().Graphic(), nullptr);
    Start();

    EXPECT_EQ(shared.Form1->Caption(), "Zentriscal");
    EXPECT_TRUE(shared.Form1->Visible());
    EXPECT_TRUE(shared.Form1->Window()->isMaximized());
    EXPECT_FALSE(Form2->Visible());
    EXPECT_TRUE(SourceView());
    EXPECT_EQ(shared.Form1->Image1->Left(), 8);
    EXPECT_EQ(shared.Form1->Image1->Top(), 1);
    EXPECT_EQ(shared.Form1->Image1->Width(), 241);
    EXPECT_EQ(shared.Form1->Image1->Height(), 97);
    // Both the show and the activate event sized the kaleidoscope picture.
    EXPECT_EQ(shared.Form1->Image2->Width(), 241);
    EXPECT_EQ(shared.Form1->Image2->Height(), 97);
    EXPECT_FALSE(shared.Form1->Image2->Enabled());
    EXPECT_FALSE(shared.Form1->CheckBox1->Visible());
    EXPECT_FALSE(shared.Form1->CheckBox1->Checked());
    EXPECT_TRUE(shared.Form1->Timer1->Enabled());
    EXPECT_EQ(shared.Form1->Timer1->Interval(), 1);
    EXPECT_EQ(shared.stopFlag, 1);
    EXPECT_EQ(shared.facetCount, 14);
    ASSERT_GE(formEvents.size(), 2u);
    EXPECT_EQ(formEvents[0], "FormShow");
    EXPECT_EQ(formEvents[1], "FormActivate");
    EXPECT_TRUE(failures.empty());
}

TEST_F(MainWindowStartUp, RestoringGivesTheNormalBounds)
{
    Start();
    ASSERT_TRUE(shared.Form1->Window()->isMaximized());
    EXPECT_NE(shared.Form1->Window()->frameGeometry().topLeft(), QPoint(203, 120));
    EXPECT_EQ(shared.Form1->Left(), 203);
    EXPECT_EQ(shared.Form1->Width(), 435);

    shared.Form1->Window()->showNormal();
    Application->ProcessMessages();

    // The frame starts at (203, 120); the window inside it is 435 x 300.
    EXPECT_EQ(shared.Form1->Window()->frameGeometry().topLeft(), QPoint(203, 120));
    EXPECT_EQ(shared.Form1->Window()->size(), QSize(435, 300));
    EXPECT_EQ(shared.Form1->Left(), 203);
    EXPECT_EQ(shared.Form1->Top(), 120);
    EXPECT_EQ(shared.Form1->Width(), 435);
    EXPECT_EQ(shared.Form1->Height(), 300);
}

// The described menu bar, with the View menu after it; every command shows
// the key that chooses it, and the facets menu marks the current count.
TEST_F(MainWindowStartUp, MenuBarHoldsEveryCommandInDisplayOrderWithItsKeys)
{
    Start();
    struct Entry
    {
        const char* caption;
        const char* key;
    };
    const std::vector<Entry> bar = { { "Load/Save", "Ctrl+O" }, { "Kaleidoscope", "F5" },
        { "facets?", "" }, { "Stop", "Esc" }, { "ShowSource", "F2" }, { "ShowKaleid", "F3" },
        { "Xfer2Source", "Ctrl+T" }, { "Help", "F1" }, { "View", "" } };
    const std::vector<Entry> facets = { { "6", "" }, { "8", "" }, { "10", "" }, { "12", "" },
        { "14", "" }, { "16", "" }, { "18", "" }, { "20", "" }, { "", "" }, { "Fewer Facets", "[" },
        { "More Facets", "]" } };
    const std::vector<Entry> viewMenu
        = { { "Fit to Window", "Ctrl+0" }, { "Actual Size", "Ctrl+1" }, { "Zoom In", "Ctrl++" },
              { "Zoom Out", "Ctrl+-" }, { "", "" }, { "Live", "Ctrl+L" } };

    const auto expectEntries = [](const QList<QAction*>& shown, const std::vector<Entry>& entries) {
        ASSERT_EQ(shown.size(), static_cast<qsizetype>(entries.size()));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            QAction* action = shown[static_cast<qsizetype>(i)];
            const std::string caption = entries[i].caption;
            EXPECT_EQ(action->isSeparator(), caption.empty()) << i;
            if (caption.empty())
                continue;
            EXPECT_EQ(action->text().toStdString(), caption);
            EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText).toStdString(),
                entries[i].key)
                << caption;
            EXPECT_TRUE(action->isEnabled()) << caption;
            EXPECT_TRUE(action->isVisible()) << caption;
        }
    };
    // What the window shows, not only what the form description says.
    QMenuBar* menuBar = shared.Form1->Window()->menuBar();
    ASSERT_NE(menuBar, nullptr);
    const QList<QAction*> shown = menuBar->actions();
    expectEntries(shown, bar);
    ASSERT_EQ(shown.size(), 9);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i]->menu() != nullptr, i == 2 || i == 8) << i;
        EXPECT_EQ(shared.Form1->MainMenu1->Items(static_cast<int>(i))->Caption(),
            shown[i]->text().toStdString());
    }
    expectEntries(shown[2]->menu()->actions(), facets);
    expectEntries(shown[8]->menu()->actions(), viewMenu);
    // Zoom In answers Ctrl+= as well, as the key under "+" without Shift.
    EXPECT_TRUE(shown[8]->menu()->actions()[2]->shortcuts().contains(QKeySequence("Ctrl+=")));

    // Only the current facet count carries a check mark; Live is off.
    const QList<QAction*> counts = shown[2]->menu()->actions();
    for (qsizetype i = 0; i < 8; ++i)
        EXPECT_EQ(counts[i]->isChecked(), counts[i]->text() == "14") << i;
    EXPECT_FALSE(shown[8]->menu()->actions()[5]->isChecked());
    EXPECT_TRUE(shown[8]->menu()->actions()[5]->isCheckable());
}

TEST_F(MainWindowStartUp, ReturningToTheWindowRunsShowThenActivateAgain)
{
    Start();
    Choose(shared.Form1->LoadSave1);
    ASSERT_FALSE(shared.Form1->Visible());
    formEvents.clear();

    Form2->Button3->Click();
    PumpUntil([] { return shared.Form1->Window()->isActiveWindow(); });
    Application->ProcessMessages();

    EXPECT_TRUE(shared.Form1->Visible());
    EXPECT_TRUE(shared.Form1->Window()->isMaximized());
    EXPECT_FALSE(Form2->Visible());
    ASSERT_GE(formEvents.size(), 2u);
    EXPECT_EQ(formEvents[0], "FormShow");
    EXPECT_EQ(formEvents[1], "FormActivate");
}

// Showing the window turns the timer on and, when a new source picture was
// loaded (CheckBox1 checked), clears the flag and copies that picture into
// the kaleidoscope picture; otherwise the kaleidoscope picture stays.
class ShowingTheWindow : public MainWindowFixture, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ShowingTheWindow, CopiesANewSourceOnlyWhenFlagged)
{
    const bool newSource = GetParam();
    Start();
    TBitmap kaleidoscope(50, 30);
    kaleidoscope.Canvas.Pixels[1][1] = 0x123456;
    shared.Form1->Image2->Picture().SetGraphic(std::make_unique<TBitmap>(kaleidoscope));
    Choose(shared.Form1->LoadSave1);
    TBitmap source(160, 120);
    source.Canvas.Pixels[5][6] = 0x00FF00;
    SetSource(source);
    shared.Form1->CheckBox1->SetChecked(newSource);
    shared.outlineFresh = 0;

    Form2->Button3->Click();

    EXPECT_TRUE(shared.Form1->Visible());
    EXPECT_TRUE(shared.Form1->Timer1->Enabled());
    EXPECT_FALSE(shared.Form1->CheckBox1->Checked());
    const TBitmap* shown = shared.Form1->Image2->Picture().Bitmap();
    ASSERT_NE(shown, nullptr);
    if (newSource) {
        EXPECT_EQ(shared.Form1->Image2->Width(), 160);
        EXPECT_EQ(shared.Form1->Image2->Height(), 120);
        EXPECT_EQ(shown->Width(), 160);
        EXPECT_EQ(shown->Height(), 120);
        EXPECT_EQ(shown->Canvas.GetPixel(5, 6), 0x00FF00u);
        EXPECT_NE(shown, shared.Form1->Image1->Picture().Bitmap());
        EXPECT_EQ(shared.outlineFresh, 1);
    } else {
        EXPECT_EQ(shown->Width(), 50);
        EXPECT_EQ(shown->Canvas.GetPixel(1, 1), 0x123456u);
        EXPECT_EQ(shared.outlineFresh, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(NewSourceOrNot, ShowingTheWindow, ::testing::Bool());
