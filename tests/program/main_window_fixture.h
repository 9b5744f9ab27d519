#pragma once

// A main window started as the entry point starts it, for tests that drive it
// through its menu, its mouse input and the messages they dispatch.

#include "client_input.h"
#include "common/window_system.h"
#include "file_jobs_wait.h"
#include "graphics/exceptions.h"
#include "graphics/image.h"
#include "platform/application.h"
#include "windows/document.h"
#include "windows/live_preview.h"
#include "windows/load_save_window.h"
#include "windows/main_window.h"
#include "windows/shared_state.h"

#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zentriscal::test {

// Dispatches messages until the render under way has ended: its workers
// paint it, and its end comes from the message loop. Returns whether it
// ended (a minute at most).
inline bool WaitForRender()
{
    return QTest::qWaitFor([] { return !RenderRunning(*Doc().state.mainWindow); }, 60000);
}

// Dispatches messages until no worker paints the live preview: it shows
// the wedge as it is now. Returns whether it does (a minute at most).
inline bool WaitForLivePreview()
{
    return QTest::qWaitFor([] { return !LivePreviewPainting(); }, 60000);
}

// Chooses a command as a person does: its action fires, the command runs
// when messages are dispatched, and a render it starts is waited for, and
// the live preview it changes.
inline void Choose(QAction* action)
{
    action->trigger();
    PumpMessages();
    WaitForRender();
    WaitForLivePreview();
}

// Mouse input at a point of the main window's client area, sent to the
// window as the window system sends it, so that the toolkit picks the
// picture under the point (a disabled or hidden picture takes nothing).
inline QPoint InWindow(MainWindow* window, int x, int y)
{
    return window->ClientArea()->mapTo(window, QPoint(x, y));
}
inline void PressAt(MainWindow* window, int x, int y, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(window->windowHandle(), button, {}, InWindow(window, x, y));
}
inline void ReleaseAt(MainWindow* window, int x, int y, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseRelease(window->windowHandle(), button, {}, InWindow(window, x, y));
}
inline void ClickAt(MainWindow* window, int x, int y, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(window->windowHandle(), button, {}, InWindow(window, x, y));
}

// Starts the program as the entry point does (without its message loop),
// for a death test's own process: a failure ends it with code 2.
inline void StartProgram()
{
    StartWindowSystem();
    NewDocument();
    App().ForgetTerminations();
    App().OnException = [](const Exception&) { std::exit(2); };
    App().SetTitle("Zentriscal");
    Doc().state.mainWindow = new MainWindow;
    Doc().loadSaveWindow = new LoadSaveWindow;
    Doc().state.mainWindow->showInFront();
    PumpMessages();
}

// Pumps messages until condition holds (or a generous number of rounds
// passed); returns whether it holds.
inline bool PumpUntil(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 30000);
}

// The main window and the Load/Save window, created as the entry point
// creates them, with failures recorded instead of shown in a box and the
// main window's show and activate events recorded in order.
class MainWindowFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartWindowSystem(); }

    void SetUp() override
    {
        NewDocument();
        App().ForgetTerminations();
        App().SetTitle("Zentriscal");
        App().OnException
            = [this](const Exception& failure) { failures.push_back(failure.Message); };
        // A question no test answers is asked in its box (and waits there).
        App().OnQuestion = nullptr;
        Doc().state.mainWindow = new MainWindow;
        Doc().loadSaveWindow = new LoadSaveWindow;
        Doc().state.mainWindow->installEventFilter(&windowEvents);
    }

    void TearDown() override
    {
        // The windows of one test stay out of the next one's way, and so
        // do its file jobs.
        EXPECT_TRUE(FinishFileJobs());
        if (Doc().state.mainWindow) {
            StopRender(*Doc().state.mainWindow);
            Doc().state.mainWindow->wedgeTimer->stop();
            Doc().state.mainWindow->hide();
        }
        if (Doc().loadSaveWindow)
            Doc().loadSaveWindow->hide();
        PumpMessages();
    }

    // Shows the main window as the message loop does at start, and lets its
    // activation arrive.
    void Start()
    {
        Doc().state.mainWindow->showInFront();
        PumpUntil([] { return Doc().state.mainWindow->isActiveWindow(); });
        PumpMessages();
    }

    // Gives the source picture a bitmap, as a load does.
    static void SetSource(Image bitmap)
    {
        Doc().state.mainWindow->sourceImage->Picture().SetBitmap(
            std::make_unique<Image>(std::move(bitmap)));
    }

    static bool SourceView()
    {
        return Doc().state.mainWindow->sourceImage->Visible()
            && !Doc().state.mainWindow->kaleidoscopeImage->Visible();
    }
    static bool KaleidoscopeView()
    {
        return !Doc().state.mainWindow->sourceImage->Visible()
            && Doc().state.mainWindow->kaleidoscopeImage->Visible();
    }

    std::vector<std::string> failures;
    std::vector<std::string> formEvents;

private:
    // Records the main window's show and activate events, in the order they
    // reach it.
    class WindowEvents : public QObject
    {
    public:
        explicit WindowEvents(std::vector<std::string>& events)
            : events_(events)
        { }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show && !event->spontaneous())
                events_.push_back("FormShow");
            else if (event->type() == QEvent::ActivationChange
                && static_cast<QWidget*>(watched)->isActiveWindow())
                events_.push_back("FormActivate");
            return false;
        }

    private:
        std::vector<std::string>& events_;
    };
    WindowEvents windowEvents { formEvents };
};

} // namespace zentriscal::test
