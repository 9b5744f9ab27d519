#include "repaint_scheduler.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace zentriscal::RepaintScheduler {

namespace {

struct State
{
    std::vector<QPointer<QWidget>> dirty;
    QElapsedTimer sinceLastRepaint;
    QTimer* pending = nullptr;
};

State& TheState()
{
    static State state;
    return state;
}

void RepaintNow()
{
    State& s = TheState();
    for (const QPointer<QWidget>& widget : s.dirty)
        if (widget)
            widget->update();
    s.dirty.clear();
    s.sinceLastRepaint.restart();
}

} // namespace

void MarkDirty(QWidget* widget)
{
    State& s = TheState();
    for (const QPointer<QWidget>& known : s.dirty)
        if (known == widget)
            return;
    s.dirty.emplace_back(widget);
}

void Forget(QWidget* widget)
{
    State& s = TheState();
    s.dirty.erase(std::remove(s.dirty.begin(), s.dirty.end(), widget), s.dirty.end());
}

void Flush()
{
    State& s = TheState();
    if (s.dirty.empty())
        return;
    const qint64 elapsed
        = s.sinceLastRepaint.isValid() ? s.sinceLastRepaint.elapsed() : kFrameMilliseconds;
    if (elapsed >= kFrameMilliseconds) {
        RepaintNow();
        return;
    }
    if (!s.pending) {
        s.pending = new QTimer();
        s.pending->setSingleShot(true);
        QObject::connect(s.pending, &QTimer::timeout, [] { RepaintNow(); });
    }
    if (!s.pending->isActive())
        s.pending->start(static_cast<int>(kFrameMilliseconds - elapsed));
}

} // namespace zentriscal::RepaintScheduler
