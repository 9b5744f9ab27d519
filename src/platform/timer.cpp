/*
 * Drives OnTimer from a QTimer whose state follows enabled_ and interval_. The constructor and
 * both setters go through Restart, the one place that starts or stops the ticking.
 */
#include "timer.h"

#include "dispatch.h"
#include "forms.h"

#include <QTimer>

#include <algorithm>

namespace zentriscal {

TTimer::TTimer(TObject* owner)
    : timer_(std::make_unique<QTimer>())
{
    AdoptComponent(owner, this);
    // Qt's default coarse timer may be off by about 5 percent.
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
        if (enabled_)
            Fire(OnTimer, this);
    });
    Restart();
}

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool enabled)
{
    // Enabling a timer that is already enabled does not restart its current wait, whereas
    // SetInterval does so even for the same value.
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    Restart();
}

void TTimer::SetInterval(int milliseconds)
{
    interval_ = milliseconds;
    Restart();
}

bool TTimer::Ticking() const
{
    return timer_->isActive();
}

int TTimer::TickInterval() const
{
    return timer_->isActive() ? timer_->interval() : 0;
}

void TTimer::Restart()
{
    timer_->stop();
    // An interval of 1 becomes 16 and one of 40 stays 40; zero or less leaves the timer stopped.
    if (enabled_ && interval_ > 0)
        timer_->start(std::max(interval_, kFrameMilliseconds));
}

} // namespace zentriscal
