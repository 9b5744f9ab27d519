#include "main_window_fixture.h"

#include <QAction>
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

TEST_F(MainWindowStartUp, MenuBarHoldsEveryCommandInDisplayOrderWithoutShortcuts)
{
    Start();
    const std::vector<std::string> bar = { "Load/Save", "Kaleidoscope", "facets?", "Stop",
        "ShowSource", "ShowKaleid", "Xfer2Source", "Help" };
    const std::vector<std::string> facets = { "6", "8", "10", "12", "14", "16", "18", "20" };

    // What the window shows, not only what the form description says.
    QMenuBar* menuBar = shared.Form1->Window()->menuBar();
    ASSERT_NE(menuBar, nullptr);
    const QList<QAction*> shown = menuBar->actions();
    ASSERT_EQ(shown.size(), static_cast<qsizetype>(bar.size()));
    for (std::size_t i = 0; i < bar.size(); ++i) {
        QAction* action = shown[static_cast<qsizetype>(i)];
        EXPECT_EQ(action->text().toStdString(), bar[i]);
        EXPECT_TRUE(action->shortcut().isEmpty()) << bar[i];
        EXPECT_FALSE(action->isCheckable()) << bar[i];
        EXPECT_TRUE(action->isEnabled()) << bar[i];
        EXPECT_TRUE(action->isVisible()) << bar[i];
        EXPECT_EQ(action->menu() != nullptr, bar[i] == "facets?") << bar[i];
        EXPECT_EQ(shared.Form1->MainMenu1->Items(static_cast<int>(i))->Caption(), bar[i]);
    }
    ASSERT_NE(shown[2]->menu(), nullptr);
    const QList<QAction*> counts = shown[2]->menu()->actions();
    ASSERT_EQ(counts.size(), static_cast<qsizetype>(facets.size()));
    for (std::size_t i = 0; i < facets.size(); ++i) {
        EXPECT_EQ(counts[static_cast<qsizetype>(i)]->text().toStdString(), facets[i]);
        EXPECT_TRUE(counts[static_cast<qsizetype>(i)]->shortcut().isEmpty());
        EXPECT_FALSE(counts[static_cast<qsizetype>(i)]->isCheckable());
    }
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
