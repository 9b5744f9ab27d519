#pragma once

// Drags items from another program onto a window, as the window system
// delivers them: the drag enters at a point of the window, and is dropped
// there if the window takes it. The events go to the window's native side,
// so the toolkit itself picks the widget under the point that takes drops.

#include <QCoreApplication>
#include <QList>
#include <QMimeData>
#include <QPoint>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <QtGui/QDropEvent>

#include <string>
#include <vector>

namespace zentriscal::test {

struct DragResult
{
    bool entered = false; // the window took the drag when it entered
    bool dropped = false; // ... and took the drop
    Qt::DropAction action = Qt::IgnoreAction; // what the drop was taken as
};

inline DragResult DragOnto(QWidget* window, QPoint at, const QList<QUrl>& items,
    Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction)
{
    QMimeData data;
    data.setUrls(items);
    QWindow* native = window->windowHandle();
    DragResult result;
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(native, &enter);
    result.entered = enter.isAccepted();
    if (!result.entered) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(native, &leave);
        return result;
    }
    QDropEvent drop(QPointF(at), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(native, &drop);
    result.dropped = drop.isAccepted();
    result.action = drop.dropAction();
    return result;
}

inline QList<QUrl> FileUrls(const std::vector<std::string>& paths)
{
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    return urls;
}

} // namespace zentriscal::test
