// Closing the main window ends the program's message loop, so that the
// entry point returns with exit code 0, also in the middle of a render. Each
// case runs in a process of its own, with the message loop running.

#include "main_window_fixture.h"
#include "windows/document.h"

#include <QTimer>

#include <cstdlib>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

TEST(MainWindowCloseDeathTest, ClosingTheIdleWindowEndsTheMessageLoop)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StartProgram();
            QTimer::singleShot(0, [] { Doc().state.mainWindow->close(); });
            App().Run();
            std::exit(0); // the loop ended: the entry point returns 0
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(MainWindowCloseDeathTest, ClosingDuringARenderStopsItAndEndsTheMessageLoop)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StartProgram();
            Doc().state.mainWindow->sourceImage->Picture().SetBitmap(
                std::make_unique<Image>(1200, 900));
            QTimer::singleShot(0, [] {
                Doc().state.mainWindow->onKaleidoscopeClicked();
                // The render's end comes only from the message loop: it runs.
                if (!RenderRunning(*Doc().state.mainWindow))
                    std::exit(4);
                Doc().state.mainWindow->close();
            });
            App().Run();
            // The workers were stopped and the render ended with the close.
            std::exit(RenderRunning(*Doc().state.mainWindow) ? 5 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
