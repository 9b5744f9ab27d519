#pragma once

#include "classes.h"

#include <string>

class QObject;
class QWidget;

namespace zentriscal {

class TForm;

// A component of a form: something with a name that raises events.
class TComponent : public TObject
{
public:
    std::string Name;
};

// A control placed on a form's client area at a position in pixels.
class TControl : public TComponent
{
public:
    ~TControl() override;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetBounds(int left, int top, int width, int height);
    void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
    void SetHeight(int height) { SetBounds(left_, top_, width_, height); }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    // A disabled control takes no mouse input: presses, clicks and moves over
    // it go to the form beneath it.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    TForm* Owner() const { return owner_; }
    QWidget* Widget() const { return widget_; }

protected:
    // Places widget on the owner's client area; the control owns it.
    TControl(TForm* owner, QWidget* widget);
    // Gives the widget its place on the client area for the control's
    // bounds: the bounds themselves, unless the control shows its content
    // at another scale.
    virtual void PlaceWidget();

private:
    TForm* owner_;
    QWidget* widget_;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
};

// A push button. Click() does what pressing it does.
class TButton : public TControl
{
public:
    explicit TButton(TForm* owner);
    ~TButton() override;
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    void SetTabOrder(int order);
    void Click();

    // A cancel button is pressed by the Esc key anywhere in its window.
    bool Cancel() const { return cancelKey_ != nullptr; }
    void SetCancel(bool cancel);

    TNotifyEvent OnClick;

private:
    QObject* cancelKey_ = nullptr;
};

} // namespace zentriscal
