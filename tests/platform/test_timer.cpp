// The timer's pace: what it asks of the window system, never how fast ticks
// actually come (no test here waits for time to pass).

#include "common/window_system.h"
#include "platform/timer.h"

#include "platform/application.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

using namespace zentriscal;

namespace {

class TimerPace : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { zentriscal::test::StartWindowSystem(); }
};

TEST_F(TimerPace, ANewTimerTicksEverySecond)
{
    TTimer timer(nullptr);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000);
    EXPECT_TRUE(timer.Ticking());
    EXPECT_EQ(timer.TickInterval(), 1000);
}

TEST_F(TimerPace, NoIntervalIsShorterThanADisplayFrame)
{
    struct Case
    {
        int interval;
        int tickInterval;
    };
    const Case cases[] = {
        { 1, 16 },
        { 15, 16 },
        { 16, 16 },
        { 17, 17 },
        { 250, 250 },
        { 0, 0 },
        { -5, 0 },
    };
    TTimer timer(nullptr);
    for (const Case& c : cases) {
        timer.SetInterval(c.interval);
        EXPECT_EQ(timer.Interval(), c.interval);
        EXPECT_EQ(timer.Ticking(), c.tickInterval > 0) << c.interval;
        EXPECT_EQ(timer.TickInterval(), c.tickInterval) << c.interval;
    }
}

TEST_F(TimerPace, ADisabledTimerAsksForNoTicksAndKeepsItsInterval)
{
    // As the main window's description sets up the wedge selector's timer.
    TTimer timer(nullptr);
    timer.SetEnabled(false);
    timer.SetInterval(1);
    EXPECT_FALSE(timer.Ticking());
    EXPECT_EQ(timer.TickInterval(), 0);
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Ticking());
    EXPECT_EQ(timer.TickInterval(), TTimer::kFrameMilliseconds);
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Ticking());
    EXPECT_EQ(timer.Interval(), 1);
}

} // namespace
