/*
 * Collects changed widgets and asks for their repaints together, at most once per frame. MarkDirty
 * only records a widget; Flush then repaints at once or leaves it to the single-shot timer, and
 * both ways end in RepaintNow, which empties the list and starts the next frame's count.
 */
#include "repaint_scheduler.h"

#include <QWidget>

#include <algorithm>

namespace zentriscal {

RepaintScheduler::RepaintScheduler()
{
    pending_.setSingleShot(true);
    QObject::connect(&pending_, &QTimer::timeout, [this] { RepaintNow(); });
}

void RepaintScheduler::RepaintNow()
{
    // A widget destroyed since it was marked reads as null and is skipped.
    for (const QPointer<QWidget>& widget : dirty_)
        if (widget)
            widget->update();
    dirty_.clear();
    sinceLastRepaint_.restart();
}

void RepaintScheduler::MarkDirty(QWidget* widget)
{
    for (const QPointer<QWidget>& known : dirty_)
        if (known == widget)
            return;
    dirty_.emplace_back(widget);
}

void RepaintScheduler::Forget(QWidget* widget)
{
    dirty_.erase(std::remove(dirty_.begin(), dirty_.end(), widget), dirty_.end());
}

void RepaintScheduler::Flush()
{
    if (dirty_.empty())
        return;
    const qint64 elapsed
        = sinceLastRepaint_.isValid() ? sinceLastRepaint_.elapsed() : kFrameMilliseconds;
    if (elapsed >= kFrameMilliseconds) {
        RepaintNow();
        return;
    }
    // Waits only for the rest of the frame: 6 ms after the last repaint, the timer runs for 10.
    if (!pending_.isActive())
        pending_.start(static_cast<int>(kFrameMilliseconds - elapsed));
}

} // namespace zentriscal
