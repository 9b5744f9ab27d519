// The main window's status bar: its panels, and its progress bar and button.

#include "common/window_system.h"
#include "graphics/exceptions.h"
#include "platform/application.h"
#include "windows/status_bar.h"

#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

// Tests the bar in a bare QMainWindow, without the program's own window or document.
class StatusBarTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Lets the tests run without a display, while a platform chosen from outside is kept. It
        // must be set before the application starts, which is when Qt reads it.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        StartApplication();
    }

    void SetUp() override
    {
        window = std::make_unique<QMainWindow>();
        window->setGeometry(40, 40, 500, 300);
        // Not deleted here: the main window owns its status bar and destroys it with itself.
        bar = new StatusBar(window.get());
    }

    void TearDown() override
    {
        // Hides the window and handles what that leaves pending while the window still exists.
        window->hide();
        PumpMessages();
    }

    std::unique_ptr<QMainWindow> window;
    StatusBar* bar = nullptr;
};

TEST_F(StatusBarTest, PanelsHoldTheirTexts)
{
    bar->SetPanelCount(3);
    EXPECT_EQ(bar->PanelCount(), 3);
    bar->SetPanelText(0, "4000 \u00d7 3000");
    bar->SetPanelText(2, "Apex 2000, 1500");
    EXPECT_EQ(bar->PanelText(0), "4000 \u00d7 3000");
    // A panel that was given no text reads as empty.
    EXPECT_EQ(bar->PanelText(1), "");
    EXPECT_EQ(bar->PanelText(2), "Apex 2000, 1500");
    bar->SetPanelCount(1);
    EXPECT_EQ(bar->PanelCount(), 1);
    // Cutting the count from 3 to 1 must not disturb the panel that remains.
    EXPECT_EQ(bar->PanelText(0), "4000 \u00d7 3000");
}

TEST_F(StatusBarTest, TheProgressAndItsButtonShowTogetherAndTheButtonRaisesItsEvent)
{
    int clicks = 0;
    bar->onButtonClick = [&] { ++clicks; };
    bar->SetButtonCaption("Stop (Esc)");
    // A child widget of a hidden window is never visible, so without this the checks after
    // SetProgressVisible(true) would fail.
    window->show();
    EXPECT_EQ(window->statusBar(), bar);
    auto* button = bar->findChild<QPushButton*>();
    auto* progress = bar->findChild<QProgressBar*>();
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
    EXPECT_EQ(clicks, 1);
    bar->SetProgressVisible(false);
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(progress->isVisible());
}

} // namespace
