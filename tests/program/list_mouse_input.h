#pragma once

// Mouse input as the window system delivers it to a list: a click is a
// press and a release; a double click adds a second press, the double-click
// event and a second release.

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QMouseEvent>

namespace zentriscal::test {

inline void SendMouse(QAbstractItemView* view, QEvent::Type type, QPoint at)
{
    QWidget* target = view->viewport();
    const bool down = type != QEvent::MouseButtonRelease;
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton,
        down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

inline void ClickAt(QAbstractItemView* view, QPoint at)
{
    SendMouse(view, QEvent::MouseButtonPress, at);
    SendMouse(view, QEvent::MouseButtonRelease, at);
}

inline void DoubleClickAt(QAbstractItemView* view, QPoint at)
{
    ClickAt(view, at);
    SendMouse(view, QEvent::MouseButtonPress, at);
    SendMouse(view, QEvent::MouseButtonDblClick, at);
    SendMouse(view, QEvent::MouseButtonRelease, at);
}

// The centre of row in the view (the row must be laid out).
inline QPoint RowCentre(QAbstractItemView* view, int row)
{
    return view->visualRect(view->model()->index(row, 0)).center();
}

} // namespace zentriscal::test
