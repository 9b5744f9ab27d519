#pragma once

#include "forms.h"

#include <QMainWindow>
#include <QScrollArea>
#include <QWidget>

namespace zentriscal {

// The client area of a form: controls sit on it at fixed positions; mouse
// input that no enabled, visible control takes is the form's.
class ClientArea : public QWidget
{
public:
    explicit ClientArea(TForm* form);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    TForm* form_;
    bool leftPressed_ = false;
};

class FormWindow : public QMainWindow
{
public:
    explicit FormWindow(TForm* form);

    ClientArea* client;
    QScrollArea* scroller;

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Tells the form when its client area's visible size changes.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Whether the form takes this drag, and if so marks it as a copy.
    bool TakeDrag(QDropEvent* event);

    TForm* form_;
};

} // namespace zentriscal
