#pragma once

// A main window started as the entry point starts it, for tests that drive it
// through its menu, its mouse input and the messages they dispatch.

#include "common/window_system.h"
#include "file_jobs_wait.h"
#include "graphics/exceptions.h"
#include "graphics/image.h"
#include "platform/application.h"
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
    return QTest::qWaitFor([] { return !RenderRunning(*shared.mainWindow); }, 60000);
}

// Chooses a command as a person does: its action fires, the command runs
// when messages are dispatched, and a render it starts is waited for.
inline void Choose(QAction* action)
{
    action->trigger();
    PumpMessages();
    WaitForRender();
}

// Mouse input at a point of a form's client area, sent to the window as the
// window system sends it, so that the toolkit picks the control under the
// point (a disabled or hidden control takes nothing).
inline QPoint InWindow(TForm* form, int x, int y)
{
    return form->ClientArea()->mapTo(form->Window(), QPoint(x, y));
}
inline void PressAt(TForm* form, int x, int y, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(form->Window()->windowHandle(), button, {}, InWindow(form, x, y));
}
inline void ReleaseAt(TForm* form, int x, int y, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseRelease(form->Window()->windowHandle(), button, {}, InWindow(form, x, y));
}
inline void ClickAt(TForm* form, int x, int y, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(form->Window()->windowHandle(), button, {}, InWindow(form, x, y));
}

// Starts the program as the entry point does (without its message loop),
// for a death test's own process: a failure ends it with code 2.
inline void StartProgram()
{
    StartWindowSystem();
    ResetSharedState();
    Application->ForgetForms();
    Application->OnException = [](const Exception&) { std::exit(2); };
    Application->SetTitle("Zentriscal");
    Application->CreateForm(shared.mainWindow);
    loadSaveWindow = new LoadSaveWindow;
    Application->ShowMainForm();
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
        ResetSharedState();
        Application->ForgetForms();
        Application->SetTitle("Zentriscal");
        Application->HelpFile.clear();
        Application->OnException
            = [this](const Exception& failure) { failures.push_back(failure.Message); };
        // A question no test answers is asked in its box (and waits there).
        Application->OnQuestion = nullptr;
        Application->CreateForm(shared.mainWindow);
        loadSaveWindow = new LoadSaveWindow;
        Record(shared.mainWindow->OnShow, "FormShow");
        Record(shared.mainWindow->OnActivate, "FormActivate");
    }

    void TearDown() override
    {
        // The windows of one test stay out of the next one's way, and so
        // do its file jobs.
        EXPECT_TRUE(FinishFileJobs());
        if (shared.mainWindow) {
            StopRender(*shared.mainWindow);
            shared.mainWindow->wedgeTimer->stop();
            shared.mainWindow->Hide();
        }
        if (loadSaveWindow)
            loadSaveWindow->hide();
        PumpMessages();
    }

    // Shows the main window as the message loop does at start, and lets its
    // activation arrive.
    void Start()
    {
        Application->ShowMainForm();
        PumpUntil([] { return shared.mainWindow->Window()->isActiveWindow(); });
        PumpMessages();
    }

    // Gives the source picture a bitmap, as a load does.
    static void SetSource(Image bitmap)
    {
        shared.mainWindow->sourceImage->Picture().SetBitmap(
            std::make_unique<Image>(std::move(bitmap)));
    }

    static bool SourceView()
    {
        return shared.mainWindow->sourceImage->Visible()
            && !shared.mainWindow->kaleidoscopeImage->Visible();
    }
    static bool KaleidoscopeView()
    {
        return !shared.mainWindow->sourceImage->Visible()
            && shared.mainWindow->kaleidoscopeImage->Visible();
    }

    std::vector<std::string> failures;
    std::vector<std::string> formEvents;

private:
    void Record(TNotifyEvent& event, const char* name)
    {
        event = [this, name, handler = event](TObject* sender) {
            formEvents.push_back(name);
            if (handler)
                handler(sender);
        };
    }
};

} // namespace zentriscal::test
