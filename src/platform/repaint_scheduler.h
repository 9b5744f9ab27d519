#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <vector>

class QWidget;

namespace zentriscal {

// The display's frame in milliseconds: what changes while the user watches
// (a render under way, the wedge outline) is shown at this pace.
inline constexpr int kFrameMilliseconds = 16;

// Repaints changed pictures when the message loop turns, at most about 60
// times a second, so that a render shows its progress without repainting
// for every band it finishes. The application object holds the one the
// windows share (App().Repaints()).
class RepaintScheduler
{
public:
    RepaintScheduler();

    // The widget's picture has (or may have) changed.
    void MarkDirty(QWidget* widget);
    // The widget is going away: forget it.
    void Forget(QWidget* widget);
    // Asks the window system to repaint the changed widgets, unless a
    // repaint was asked for less than a frame ago; then a timer asks when
    // the frame has passed.
    void Flush();

private:
    void RepaintNow();

    std::vector<QPointer<QWidget>> dirty_;
    QElapsedTimer sinceLastRepaint_;
    QTimer pending_;
};

} // namespace zentriscal
