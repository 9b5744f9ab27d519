#pragma once

#include "classes.h"
#include "controls.h"

#include <memory>

class QTimer;

namespace zentriscal {

// A timer that raises OnTimer every Interval milliseconds while Enabled,
// but never faster than once per display frame (16 ms): a 1 ms timer ticks
// about 60 times a second. A new timer is enabled with an Interval of
// 1000 ms; an Interval of 0 asks for no ticks. No tick arrives while it is
// disabled.
class TTimer : public TComponent
{
public:
    static constexpr int kFrameMilliseconds = 16;

    explicit TTimer(TObject* owner);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    int Interval() const { return interval_; }
    void SetInterval(int milliseconds);

    // What the timer asks of the window system now: whether ticks are due,
    // and the time between them in milliseconds (Interval raised to the
    // frame floor; 0 while no ticks are due).
    bool Ticking() const;
    int TickInterval() const;

    TNotifyEvent OnTimer;

private:
    void Restart();

    std::unique_ptr<QTimer> timer_;
    bool enabled_ = true;
    int interval_ = 1000;
};

} // namespace zentriscal
