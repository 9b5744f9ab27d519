// The status bar: its panels, its progress bar and button, and its place
// below the client area.

#include "common/window_system.h"
#include "graphics/exceptions.h"
#include "platform/application.h"
#include "platform/controls.h"
#include "platform/forms.h"
#include "platform/status_bar.h"

#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

// Puts a status bar on a fresh form and compares what its own methods report with the Qt widgets
// underneath. Panel texts can be checked without showing the form, but visibility, clicks and
// layout need it on screen, so those tests call Show first.
class StatusBar : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Qt reads this variable when the application object is created, so it must be set before
        // Initialize. A platform chosen from outside is kept.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        Application->Initialize();
    }

    void SetUp() override
    {
        form = new TForm(Application);
        form->SetBounds(40, 40, 500, 300);
        bar = new TStatusBar(form);
    }

    void TearDown() override
    {
        form->Hide();
        PumpMessages();
        // The bar was created with the form as its owner, so it is not deleted separately.
        delete form;
    }

    TForm* form = nullptr;
    TStatusBar* bar = nullptr;
};

TEST_F(StatusBar, PanelsHoldTheirTexts)
{
    bar->SetPanelCount(3);
    EXPECT_EQ(bar->PanelCount(), 3);
    bar->SetPanelText(0, "4000 \u00d7 3000");
    bar->SetPanelText(2, "Apex 2000, 1500");
    EXPECT_EQ(bar->PanelText(0), "4000 \u00d7 3000");
    EXPECT_EQ(bar->PanelText(1), "");
    EXPECT_EQ(bar->PanelText(2), "Apex 2000, 1500");
    // Going from 3 panels to 1 drops those at the end; panel 0 keeps its text.
    bar->SetPanelCount(1);
    EXPECT_EQ(bar->PanelCount(), 1);
    EXPECT_EQ(bar->PanelText(0), "4000 \u00d7 3000");
}

TEST_F(StatusBar, TheProgressAndItsButtonShowTogetherAndTheButtonRaisesItsEvent)
{
    int clicks = 0;
    bar->OnButtonClick = [&](TObject* sender) {
        EXPECT_EQ(sender, bar);
        ++clicks;
    };
    bar->SetButtonCaption("Stop (Esc)");
    // In Qt a widget counts as visible only if its parents are shown too, so without this the
    // visibility checks further down could not succeed.
    form->Show();
    auto* button = bar->Bar()->findChild<QPushButton*>();
    auto* progress = bar->Bar()->findChild<QProgressBar*>();
    ASSERT_NE(button, nullptr);
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(bar->ProgressVisible());
    EXPECT_FALSE(button->isVisible());
    bar->SetProgressVisible(true);
    bar->SetProgress(40);
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->value(), 40);
    EXPECT_EQ(bar->Progress(), 40);
    EXPECT_EQ(button->text().toStdString(), "Stop (Esc)");
    QTest::mouseClick(button, Qt::LeftButton);
    // No pump is needed: the event is raised during the click itself.
    EXPECT_EQ(clicks, 1);
    bar->SetProgressVisible(false);
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(progress->isVisible());
}

TEST_F(StatusBar, ItLiesBelowTheClientAreaAndNeverCoversIt)
{
    auto* control = new TButton(form);
    control->SetBounds(0, 0, 100, 2000); // taller than the window
    form->Show();
    // Waits until the window is really on screen, so that the sizes read below are settled.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Window(), 30000));
    QStatusBar* statusBar = form->Window()->statusBar();
    ASSERT_EQ(statusBar, bar->Bar());
    const QWidget* viewport = form->ClientArea()->parentWidget();
    // Mapped into the window's coordinates, the same ones the status bar's geometry uses, so the
    // two can be compared.
    const QRect visible(viewport->mapTo(form->Window(), QPoint(0, 0)), viewport->size());
    EXPECT_GT(statusBar->height(), 0);
    // QRect's bottom is top + height - 1: an area starting at 0 with height 270 ends at 269, just
    // above a bar at 270.
    EXPECT_LE(visible.bottom(), statusBar->geometry().top());
    // The client height is what can be seen, not the 2000 the button asks for.
    EXPECT_EQ(form->ClientHeight(), viewport->height());
}

} // namespace
