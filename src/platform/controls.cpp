/*
 * Pairs each control with a Qt widget: a setter stores the new state in the control, passes it to
 * the widget and, where the occupied area may change, has the form recompute its scroll extent.
 * Button presses, from the mouse or from Esc, meet in Click.
 */
#include "controls.h"

#include "dispatch.h"
#include "forms.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QPushButton>
#include <QShortcut>

namespace zentriscal {

TControl::TControl(TForm* owner, QWidget* widget)
    : owner_(owner)
    , widget_(widget)
{
    // setParent hides a widget, so show must follow it to match visible_, which starts as true.
    widget_->setParent(owner_->ClientArea());
    widget_->show();
    owner_->InsertComponent(this);
}

// The owning form destroys its controls before its window, so the widget is
// still there to go with the control.
TControl::~TControl()
{
    delete widget_;
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    PlaceWidget();
    owner_->UpdateScrollExtent();
}

void TControl::PlaceWidget()
{
    // Negative sizes are clamped only here: SetBounds(5, 5, -3, 10) places a widget 0 wide, while
    // Width() still returns -3.
    widget_->setGeometry(left_, top_, std::max(width_, 0), std::max(height_, 0));
}

void TControl::SetVisible(bool visible)
{
    visible_ = visible;
    widget_->setVisible(visible);
    owner_->UpdateScrollExtent();
}

void TControl::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    widget_->setEnabled(enabled);
    // Input over a disabled control belongs to the form beneath it.
    widget_->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

TButton::TButton(TForm* owner)
    : TControl(owner, new QPushButton())
{
    QObject::connect(
        static_cast<QPushButton*>(Widget()), &QPushButton::clicked, [this] { Click(); });
}

TButton::~TButton()
{
    // The shortcut is a child of the window, not of the button; left alive, Esc would call Click
    // on a destroyed button.
    delete cancelKey_;
}

std::string TButton::Caption() const
{
    return static_cast<QPushButton*>(Widget())->text().toStdString();
}

void TButton::SetCaption(const std::string& caption)
{
    static_cast<QPushButton*>(Widget())->setText(QString::fromStdString(caption));
}

void TButton::SetTabOrder(int /*order*/)
{ }

void TButton::SetCancel(bool cancel)
{
    if (cancel == Cancel())
        return;
    if (!cancel) {
        delete cancelKey_;
        cancelKey_ = nullptr;
        return;
    }
    auto* key = new QShortcut(QKeySequence(Qt::Key_Escape), Owner()->Window());
    QObject::connect(key, &QShortcut::activated, [this] { Click(); });
    cancelKey_ = key;
}

void TButton::Click()
{
    Fire(OnClick, this);
}

} // namespace zentriscal
