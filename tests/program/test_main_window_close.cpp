// Closing the main window ends the process at once with exit code 0, also in
// the middle of a render. Each case runs in a process of its own.

#include "main_window_fixture.h"

#include <cstdlib>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

TEST(MainWindowCloseDeathTest, ClosingTheIdleWindowEndsTheProcessWithCodeZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StartProgram();
            shared.mainWindow->Close();
            std::exit(3); // the close returned: the process did not end
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(MainWindowCloseDeathTest, ClosingDuringARenderEndsTheProcessWithCodeZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StartProgram();
            shared.mainWindow->kaleidoscopeItem->Action()->trigger();
            WhenPumped([] {
                if (shared.sweepR > 0 && !shared.mainWindow->sourceImage->Visible())
                    shared.mainWindow->Close();
                std::exit(4); // the close returned, or the render was not running
            });
            Application->ProcessMessages();
            std::exit(5); // the render ended
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
