/*
 * Turns Qt's window, mouse and drag events into calls of a form's handlers, and carries the form's
 * bounds, state and scrolling to its window. Each TForm owns a FormWindow, whose scroll area holds
 * the client area where the controls sit; both widgets keep a pointer back to the form. Handlers
 * are called through Dispatch or Fire. Bounds travel both ways: SetBounds stores and applies them,
 * and move and resize events bring the window's own back through TakeNormalBounds.
 */
#include "forms.h"

#include "application.h"
#include "dispatch.h"
#include "form_window.h"
#include "mouse_input.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QScrollBar>
#include <QShowEvent>
#include <QUrl>
#include <QWheelEvent>

#include <cstdlib>

namespace zentriscal {

ClientArea::ClientArea(TForm* form)
    : form_(form)
{
    // Without tracking, Qt reports moves only while a button is held.
    setMouseTracking(true);
}

void ClientArea::mousePressEvent(QMouseEvent* event)
{
    const auto button = ButtonOf(event->button());
    if (!button)
        return;
    if (*button == mbLeft)
        leftPressed_ = true;
    if (form_->OnMouseDown) {
        const TShiftState shift = ShiftOf(*event);
        const int x = PixelX(*event);
        const int y = PixelY(*event);
        Dispatch([&] { form_->OnMouseDown(form_, *button, shift, x, y); });
    }
}

void ClientArea::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs both halves here: the left button pressed on the client area and released
    // inside it. A release outside clears the flag without raising OnClick.
    if (event->button() != Qt::LeftButton || !leftPressed_)
        return;
    leftPressed_ = false;
    if (rect().contains(event->position().toPoint()))
        Fire(form_->OnClick, form_);
}

void ClientArea::mouseMoveEvent(QMouseEvent* event)
{
    if (form_->OnMouseMove) {
        const TShiftState shift = ShiftOf(*event);
        const int x = PixelX(*event);
        const int y = PixelY(*event);
        Dispatch([&] { form_->OnMouseMove(form_, shift, x, y); });
    }
}

void ClientArea::wheelEvent(QWheelEvent* event)
{
    bool handled = false;
    if (form_->OnMouseWheel) {
        const TShiftState shift = ShiftOf(*event);
        const int delta = event->angleDelta().y();
        const int x = PixelX(*event);
        const int y = PixelY(*event);
        Dispatch([&] { form_->OnMouseWheel(form_, shift, delta, x, y, handled); });
    }
    // Not taken: the scroll area beneath scrolls.
    event->setAccepted(handled);
}

FormWindow::FormWindow(TForm* form)
    : form_(form)
{
    setAcceptDrops(true);
    scroller = new QScrollArea(this);
    // The client area fills the viewport but never shrinks below its minimum size, which
    // UpdateScrollExtent sets; where the viewport is smaller, the scroll bars appear.
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    client = new ClientArea(form);
    scroller->setWidget(client);
    scroller->viewport()->installEventFilter(this);
    setCentralWidget(scroller);
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport is watched rather than the window because it also changes size when a scroll
    // bar comes or goes. The event is then passed on as usual.
    if (watched == scroller->viewport() && event->type() == QEvent::Resize)
        Fire(form_->OnResize, form_);
    return QMainWindow::eventFilter(watched, event);
}

void FormWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // OnShow is kept for shows asked for by the program.
    if (!event->spontaneous())
        Fire(form_->OnShow, form_);
}

void FormWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    form_->TakeNormalBounds();
}

void FormWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    form_->TakeNormalBounds();
}

void FormWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Qt sends this event both on gaining and on losing activation, so the window's state tells
    // which it was.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Fire(form_->OnActivate, form_);
}

void FormWindow::closeEvent(QCloseEvent* event)
{
    // The close goes through without a handler, or with one that leaves action alone. Only caNone
    // stops it; other actions are treated alike.
    TCloseAction action = caHide;
    if (form_->OnClose)
        Dispatch([&] { form_->OnClose(form_, action); });
    if (action == caNone) {
        event->ignore();
        return;
    }
    event->accept();
}

namespace {

// The local files among a drag's items, named as the file system names them.
std::vector<std::string> LocalFilesOf(const QMimeData* data)
{
    std::vector<std::string> files;
    if (!data)
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    return files;
}

} // namespace

bool FormWindow::TakeDrag(QDropEvent* event)
{
    // Only ever a copy: a drag taken as a move would let its source delete
    // the file.
    if (!form_->OnDropFiles || !(event->possibleActions() & Qt::CopyAction)
        || LocalFilesOf(event->mimeData()).empty()) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void FormWindow::dragEnterEvent(QDragEnterEvent* event)
{
    TakeDrag(event);
}

void FormWindow::dragMoveEvent(QDragMoveEvent* event)
{
    TakeDrag(event);
}

void FormWindow::dropEvent(QDropEvent* event)
{
    if (!TakeDrag(event))
        return;
    // The handler runs from the event loop after the drop has been answered, so the program the
    // files come from need not wait for it. The names are copied now because the event's data does
    // not outlive the event, and OnDropFiles is tested again because it may have been cleared
    // meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this, files = LocalFilesOf(event->mimeData())] {
            if (form_->OnDropFiles)
                Dispatch([&] { form_->OnDropFiles(form_, files); });
        },
        Qt::QueuedConnection);
}

TForm::TForm(TApplication* /*owner*/)
    : window_(std::make_unique<FormWindow>(this))
{ }

TForm::~TForm()
{
    // Removes the components last to first, while window_ still exists: members are destroyed only
    // after this body has run.
    while (!components_.empty())
        components_.pop_back();
}

void TForm::InsertComponent(TComponent* component)
{
    components_.emplace_back(component);
}

void AdoptComponent(TObject* owner, TComponent* component)
{
    // An owner that is null or no form is passed over, and the component is then not registered
    // anywhere here.
    if (auto* form = dynamic_cast<TForm*>(owner))
        form->InsertComponent(component);
}

std::string TForm::Caption() const
{
    return window_->windowTitle().toStdString();
}

void TForm::SetCaption(const std::string& caption)
{
    window_->setWindowTitle(QString::fromStdString(caption));
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    // Stored as well as applied: while the window is hidden TakeNormalBounds takes nothing over,
    // and Left() to Height() answer from these fields.
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    window_->move(left, top);
    window_->resize(width, height);
}

void TForm::TakeNormalBounds()
{
    // Only a visible window in its normal state is recorded, so while it is maximised the fields
    // still hold the bounds it had before.
    if (!window_->isVisible()
        || (window_->windowState()
            & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        return;
    // A top-level window's pos() is where its frame starts.
    left_ = window_->x();
    top_ = window_->y();
    width_ = window_->width();
    height_ = window_->height();
}

int TForm::Left() const
{
    return left_;
}
int TForm::Top() const
{
    return top_;
}
int TForm::Width() const
{
    return width_;
}
int TForm::Height() const
{
    return height_;
}

void TForm::SetWindowState(TWindowState state)
{
    windowState_ = state;
    if (window_->isVisible())
        Show();
}

bool TForm::Maximized() const
{
    // A hidden window answers with the state it will be shown in. A visible one is asked itself,
    // since the user can maximise it without windowState_ changing.
    if (!window_->isVisible())
        return windowState_ == wsMaximized;
    return window_->isMaximized();
}

void TForm::Show()
{
    // Applies the state last set by SetWindowState, even to a window already visible: one the user
    // maximised goes back to normal when windowState_ is wsNormal.
    switch (windowState_) {
    case wsMaximized:
        window_->showMaximized();
        break;
    case wsMinimized:
        window_->showMinimized();
        break;
    case wsNormal:
        window_->showNormal();
        break;
    }
    window_->raise();
    window_->activateWindow();
}

void TForm::Hide()
{
    window_->hide();
}

bool TForm::Visible() const
{
    return window_->isVisible();
}

void TForm::Close()
{
    window_->close();
}

void TForm::SetFont(const std::string& family, int height)
{
    QFont font;
    font.setFamilies(
        { QString::fromStdString(family), "Arial", "Helvetica", "Nimbus Sans", "Liberation Sans" });
    font.setStyleHint(QFont::SansSerif);
    // The sign is dropped, so -11 and 11 both give 11 pixels. Controls on the client area inherit
    // the font unless they set their own.
    font.setPixelSize(std::abs(height));
    window_->client->setFont(font);
}

void TForm::SetIcon16(const char* const rows[32])
{
    // The 16 colours of the classic palette.
    static constexpr QRgb palette[16] = { 0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000,
        0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00,
        0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF };
    QImage icon(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const char digit = rows[y][x];
            // Each character is a lower-case hexadecimal digit: 'c' gives 99 - 97 + 10 = 12, which
            // is blue. Every row must hold at least 32 characters, as its length is not checked.
            const int index = digit >= 'a' ? digit - 'a' + 10 : digit - '0';
            icon.setPixel(x, y, palette[index & 15]);
        }
    window_->setWindowIcon(QIcon(QPixmap::fromImage(icon)));
}

int TForm::ClientWidth() const
{
    return window_->scroller->viewport()->width();
}

int TForm::ClientHeight() const
{
    return window_->scroller->viewport()->height();
}

int TForm::ScrollLeft() const
{
    return window_->scroller->horizontalScrollBar()->value();
}

int TForm::ScrollTop() const
{
    return window_->scroller->verticalScrollBar()->value();
}

void TForm::ScrollTo(int left, int top)
{
    // The scroll bars take their ranges from the client area's new extent
    // first.
    SettleLayout();
    // A scroll bar limits the value to its range, so a position beyond the end stops at the end.
    window_->scroller->horizontalScrollBar()->setValue(left);
    window_->scroller->verticalScrollBar()->setValue(top);
}

void TForm::SettleLayout()
{
    // Delivers the waiting layout requests of all objects in this thread at once, instead of at
    // the next turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

QMainWindow* TForm::Window() const
{
    return window_.get();
}

QWidget* TForm::ClientArea() const
{
    return window_->client;
}

void TForm::UpdateScrollExtent()
{
    QRect extent;
    for (QObject* child : window_->client->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // isHidden is true only for controls hidden themselves, so those of a form not yet shown
        // still count.
        if (widget && !widget->isHidden())
            extent = extent.united(widget->geometry());
    }
    // right() and bottom() name the last pixel inside, hence the + 1: a control at (50, 200) of 80
    // by 30 ends at 129 and 229 and needs 130 by 230. With no controls the empty rectangle gives
    // -1 + 1 = 0.
    window_->client->setMinimumSize(
        std::max(0, extent.right() + 1), std::max(0, extent.bottom() + 1));
}

} // namespace zentriscal
