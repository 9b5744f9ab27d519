// The batch tool's progress bar: silent for quick renders, then a bar that
// redraws in place at most ten times a second and ends its line when done,
// counting frames when asked to.

#include "tools/progress_bar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace zentriscal::tools;
using namespace std::chrono_literals;

namespace {

class ProgressBarTest : public ::testing::Test
{
protected:
    void SetUp() override { terminal = std::tmpfile(); }
    void TearDown() override { std::fclose(terminal); }

    std::string Shown()
    {
        std::fflush(terminal);
        std::rewind(terminal);
        std::string text;
        for (int c; (c = std::fgetc(terminal)) != EOF;)
            text += static_cast<char>(c);
        return text;
    }

    std::FILE* terminal = nullptr;
    const ProgressBar::Clock::time_point start {};
};

TEST_F(ProgressBarTest, QuickRenderShowsNothing)
{
    ProgressBar bar(terminal, start);
    bar.Update(0.5, start + 100ms);
    bar.Update(0.9, start + 499ms);
    bar.Finish();
    EXPECT_FALSE(bar.Drawn());
    EXPECT_EQ(Shown(), "");
}

TEST_F(ProgressBarTest, SlowRenderDrawsInPlaceAtMostTenTimesASecondThenEndsTheLine)
{
    ProgressBar bar(terminal, start);
    bar.Update(0.25, start + 500ms);
    bar.Update(0.30, start + 550ms); // too soon after the last drawing
    bar.Update(0.50, start + 600ms);
    bar.Finish();
    const std::string bar25
        = "\rrendering [" + std::string(10, '#') + std::string(30, '-') + "]  25%";
    const std::string bar50
        = "\rrendering [" + std::string(20, '#') + std::string(20, '-') + "]  50%";
    const std::string bar100 = "\rrendering [" + std::string(40, '#') + "] 100%\n";
    EXPECT_EQ(Shown(), bar25 + bar50 + bar100);
}

TEST_F(ProgressBarTest, FramesAreCountedAtTheEndOfTheLine)
{
    ProgressBar bar(terminal, start);
    bar.UpdateFrames(3, 12, start + 600ms);
    bar.UpdateFrames(4, 12, start + 650ms); // too soon after the last drawing
    bar.UpdateFrames(12, 12, start + 800ms);
    bar.Finish();
    const std::string bar3
        = "\rrendering [" + std::string(10, '#') + std::string(30, '-') + "]  25%  3/12 frames";
    const std::string bar12 = "\rrendering [" + std::string(40, '#') + "] 100%  12/12 frames";
    EXPECT_EQ(Shown(), bar3 + bar12 + bar12 + "\n");
}

} // namespace
