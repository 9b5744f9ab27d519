#pragma once

#include "classes.h"
#include "controls.h"

#include <memory>
#include <string>
#include <vector>

class QMainWindow;
class QWidget;

namespace zentriscal {

class TApplication;
class FormWindow;

// A top-level window with a menu bar and a client area that holds controls
// at fixed positions; scroll bars appear when they extend beyond it.
class TForm : public TComponent
{
public:
    explicit TForm(TApplication* owner);
    ~TForm() override;

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    // The normal (restored) bounds of the window: the position of its frame
    // on the screen and the size of the window inside the window manager's
    // frame (menu bar and client area), as Qt sizes windows. While the window
    // is maximized or minimized they are the bounds that restoring gives
    // (set them before maximizing: Qt restores what it saw last).
    void SetBounds(int left, int top, int width, int height);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;

    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState state);
    // Whether the window is maximized now (the window manager may have
    // changed what WindowState set); before it is shown, what WindowState says.
    bool Maximized() const;

    // Makes the window visible as its WindowState says and brings it to the
    // front; OnShow runs before Show returns.
    void Show();
    void Hide();
    bool Visible() const;
    // As if the user pressed the window's close box.
    void Close();

    // Sets the window icon from a 32 x 32 picture given as rows of "0".."f"
    // digits, one a pixel, indexing the 16-colour palette.
    void SetIcon16(const char* const rows[32]);
    // The font of the client area's controls; a negative height is in pixels.
    // Where the family is missing, a common sans-serif of the same metrics
    // stands in for it.
    void SetFont(const std::string& family, int height);

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnActivate;
    TCloseEvent OnClose;
    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    // The wheel turned over the client area (or a control on it that takes
    // no wheel of its own); X and Y in client coordinates.
    TMouseWheelEvent OnMouseWheel;
    // The visible part of the client area changed its size.
    TNotifyEvent OnResize;

    // The size of the visible part of the client area: the window's inside
    // below the menu bar and above a status bar, less scroll bars.
    int ClientWidth() const;
    int ClientHeight() const;
    // How far the client area is scrolled; ScrollTo scrolls it (as far as
    // the controls on it reach).
    int ScrollLeft() const;
    int ScrollTop() const;
    void ScrollTo(int left, int top);
    // Lets the client area's new extent reach the scroll bars now, so that
    // ClientWidth and ClientHeight tell the room left beside them.
    void SettleLayout();
    // Files dragged from another program and dropped on the window. While
    // a handler is set, the window takes drags that carry local files and
    // may be copied; the handler gets those files' names (other items are
    // left out) from the message loop, after the drop has been answered, so
    // that a failure's box never holds up the program the drag came from.
    TDropFilesEvent OnDropFiles;

    // The layer's own access to the window.
    QMainWindow* Window() const;
    QWidget* ClientArea() const;
    // Sizes the client area to cover every visible control.
    void UpdateScrollExtent();

    // Takes ownership of a component created with this form as its owner:
    // the form destroys its components, last created first, before its window.
    void InsertComponent(TComponent* component);

private:
    friend class FormWindow;
    std::vector<std::unique_ptr<TComponent>> components_;
    std::unique_ptr<FormWindow> window_;
    TWindowState windowState_ = wsNormal;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    // Takes the bounds from the window while it is shown in its normal state.
    void TakeNormalBounds();
};

// Hands a new component to its owner when the owner is a form; other owners
// (the application) keep their components for the life of the process.
void AdoptComponent(TObject* owner, TComponent* component);

} // namespace zentriscal
