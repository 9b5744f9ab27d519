#include "main_window.h"

#include "document.h"
#include "file_commands.h"
#include "load_save_window.h"
#include "main_commands.h"
#include "main_view.h"
#include "mouse_input.h"
#include "picture_file_jobs.h"
#include "picture_history_commands.h"
#include "platform/application.h"
#include "platform/dispatch.h"
#include "remembered_settings.h"
#include "render_command.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QIcon>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace zentriscal {

namespace {

// The process's working folder, of any length; empty if it cannot be found.
std::string CurrentFolder()
{
    std::error_code error;
    std::string folder = std::filesystem::current_path(error).string();
    return error ? std::string() : folder;
}

// A timer of the window that, while it runs, has tick handled once a
// display frame.
QTimer* NewFrameTimer(QObject* window, const char* name, std::function<void()> tick)
{
    auto* timer = new QTimer(window);
    timer->setObjectName(name);
    timer->setInterval(kFrameMilliseconds);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, window, [tick = std::move(tick)] { Dispatch(tick); });
    return timer;
}

// The window's icon, from the pictures the desktop files install.
QIcon ProgramIcon()
{
    QIcon icon;
    for (const int size : { 16, 32, 48, 64, 128, 256 })
        icon.addFile(QStringLiteral(":/icons/zentriscal-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

MainWindow::MainWindow()
{
    setObjectName("Form1");
    setWindowTitle("Zentriscal");
    // Every window of the program (this one, Load/Save, the dialogs) shows
    // the application's icon.
    QApplication::setWindowIcon(ProgramIcon());
    setAcceptDrops(true);
    SetNormalBounds(QRect(203, 120, 435, 300));

    scroller_ = new QScrollArea(this);
    scroller_->setWidgetResizable(true);
    scroller_->setFrameShape(QFrame::NoFrame);
    client_ = new QWidget();
    client_->installEventFilter(this);
    scroller_->setWidget(client_);
    scroller_->viewport()->installEventFilter(this);
    setCentralWidget(scroller_);

    BuildMainMenus(*this);

    sourceImage = new PictureView(client_);
    sourceImage->setObjectName("Image1");
    sourceImage->SetBounds(8, 1, 241, 97);
    kaleidoscopeImage = new PictureView(client_);
    kaleidoscopeImage->setObjectName("Image2");
    kaleidoscopeImage->SetBounds(24, 24, 185, 105);
    kaleidoscopeImage->SetEnabled(false);
    newSourceLoaded = false;
    // The outline follows the pointer at the display's pace.
    wedgeTimer = NewFrameTimer(this, "Timer1", [this] { onWedgeTimerTick(); });
    renderTimer = NewFrameTimer(this, "renderTimer", [this] { ShowRenderProgress(*this); });
    previewImage = new PictureView(client_);
    previewImage->setObjectName("Image3");
    previewImage->SetEnabled(false);
    previewImage->SetAutoSize(true);
    previewImage->hide();
    statusBar = new StatusBar(this);
    statusBar->setObjectName("StatusBar1");
    statusBar->SetPanelCount(7);
    statusBar->SetButtonCaption("Stop (Esc)");
    for (PictureView* picture : { sourceImage, kaleidoscopeImage, previewImage })
        picture->onPlaced = [this] { UpdateScrollExtent(); };
    UpdateScrollExtent();

    sourceImage->onMouseDown
        = [this](Qt::MouseButton button, int x, int y) { onSourceMouseDown(button, x, y); };
    sourceImage->onMouseMove = [this](int x, int y) { onSourceMouseMove(x, y); };
    sourceImage->onMouseUp
        = [this](Qt::MouseButton button, int x, int y) { onSourceMouseUp(button, x, y); };
    sourceImage->onMouseLeave = [this] { onSourceMouseLeave(); };
    kaleidoscopeImage->onClick = [this] { onKaleidoscopeImageClicked(); };
    statusBar->onButtonClick = [this] { onStopClicked(); };

    Dispatch([this] { onCreate(); });
}

// The program ends with its windows alive; tests that make many windows
// close them.
MainWindow::~MainWindow() = default;

void MainWindow::showInFront()
{
    if (shownMaximized_) {
        showMaximized();
        // Without a window manager nothing maximizes the window, and at its
        // normal size its menu bar folds commands away and its status bar
        // cuts its fields: then it takes the screen's available area itself.
        // A window manager answers long before the check.
        constexpr int kWindowManagerGrace = 500;
        QTimer::singleShot(kWindowManagerGrace, this, [this] {
            if (!isVisible() || !isMaximized() || !screen() || size() != normalBounds_.size())
                return;
            const QRect available = screen()->availableGeometry();
            if (available.width() > width() && available.height() > height())
                setGeometry(available);
        });
    } else {
        showNormal();
    }
    raise();
    activateWindow();
}

void MainWindow::SetNormalBounds(const QRect& bounds)
{
    normalBounds_ = bounds;
    move(bounds.topLeft());
    resize(bounds.size());
}

void MainWindow::TakeNormalBounds()
{
    if (!isVisible()
        || (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        return;
    // A top-level window's pos() is where its frame starts.
    normalBounds_ = QRect(x(), y(), width(), height());
}

bool MainWindow::Maximized() const
{
    return isVisible() ? isMaximized() : shownMaximized_;
}

int MainWindow::ClientWidth() const
{
    return scroller_->viewport()->width();
}

int MainWindow::ClientHeight() const
{
    return scroller_->viewport()->height();
}

int MainWindow::ScrollLeft() const
{
    return scroller_->horizontalScrollBar()->value();
}

int MainWindow::ScrollTop() const
{
    return scroller_->verticalScrollBar()->value();
}

void MainWindow::ScrollTo(int left, int top)
{
    // The scroll bars take their ranges from the client area's new extent
    // first.
    SettleLayout();
    scroller_->horizontalScrollBar()->setValue(left);
    scroller_->verticalScrollBar()->setValue(top);
}

void MainWindow::SettleLayout()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void MainWindow::UpdateScrollExtent()
{
    QRect extent;
    for (const PictureView* picture : { sourceImage, kaleidoscopeImage, previewImage })
        if (picture && !picture->isHidden())
            extent = extent.united(picture->geometry());
    client_->setMinimumSize(std::max(0, extent.right() + 1), std::max(0, extent.bottom() + 1));
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        Dispatch([this] { onShow(); });
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    TakeNormalBounds();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    TakeNormalBounds();
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Dispatch([this] { onActivate(); });
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    bool closing = true;
    Dispatch([&] { closing = onClose(); });
    if (closing)
        event->accept();
    else
        event->ignore();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroller_->viewport() && event->type() == QEvent::Resize) {
        Dispatch([this] { onResize(); });
    } else if (watched == client_) {
        switch (event->type()) {
        // The second press of a double click is a press too.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (IsMouseButton(static_cast<QMouseEvent*>(event)->button())) {
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                    leftPressed_ = true;
                Dispatch([this] { onMouseDown(); });
            }
            return true;
        case QEvent::MouseButtonRelease: {
            const auto* release = static_cast<QMouseEvent*>(event);
            if (release->button() == Qt::LeftButton && leftPressed_) {
                leftPressed_ = false;
                if (client_->rect().contains(release->position().toPoint()))
                    Dispatch([this] { onClick(); });
            }
            return true;
        }
        case QEvent::Wheel: {
            auto* wheel = static_cast<QWheelEvent*>(event);
            bool taken = false;
            const int x = PixelX(*wheel);
            const int y = PixelY(*wheel);
            Dispatch(
                [&] { taken = onMouseWheel(wheel->modifiers(), wheel->angleDelta().y(), x, y); });
            // Not taken: the scroll area beneath scrolls.
            wheel->setAccepted(taken);
            return taken;
        }
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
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

bool MainWindow::TakeDrag(QDropEvent* event)
{
    // Only ever a copy: a drag taken as a move would let its source delete
    // the file.
    if (!(event->possibleActions() & Qt::CopyAction) || LocalFilesOf(event->mimeData()).empty()) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    TakeDrag(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    TakeDrag(event);
}

// The files reach the window from the message loop, after the drop has been
// answered, so that a failure's box never holds up the program the drag
// came from.
void MainWindow::dropEvent(QDropEvent* event)
{
    if (!TakeDrag(event))
        return;
    QMetaObject::invokeMethod(
        this,
        [this, files = LocalFilesOf(event->mimeData())] {
            Dispatch([&] { onFilesDropped(files); });
        },
        Qt::QueuedConnection);
}

void MainWindow::onFacetsChosen(int count)
{
    Doc().state.facetCount = count;
}

QAction* MainWindow::facetAction(int count) const
{
    const auto* place = std::find(kFacetCounts.begin(), kFacetCounts.end(), count);
    return place == kFacetCounts.end()
        ? nullptr
        : facetActions[static_cast<std::size_t>(place - kFacetCounts.begin())];
}

void MainWindow::onCreate()
{
    newSourceLoaded = false;
    Doc().state.startDir = CurrentFolder();
    StopRender(*this);
    Doc().state.facetCount = kDefaultFacetCount;
    sourceImage->SetAutoSize(true);
    kaleidoscopeImage->SetAutoSize(true);
    sourceImage->show();
    kaleidoscopeImage->hide();
    Doc().view = {};
    ForgetPictureSteps(*this);
    RestoreSettings(*this);
    App().OnRefresh = [this] { onApplicationRefresh(); };
    App().OnSessionEnding = [this] { return MayEnd(); };
}

void MainWindow::onShow()
{
    kaleidoscopeImage->SetWidth(sourceImage->Width());
    kaleidoscopeImage->SetHeight(sourceImage->Height());
    if (newSourceLoaded) {
        newSourceLoaded = false;
        const HeldPicture& source = sourceImage->Picture();
        if (loadedCopy && loadedCopy->Width() == source.Width()
            && loadedCopy->Height() == source.Height())
            kaleidoscopeImage->Picture().SetBitmap(std::move(loadedCopy));
        else
            kaleidoscopeImage->Picture().Assign(source);
        loadedCopy.reset();
        // A new source picture holds no outline yet: the next drawing of
        // the outline must not erase the one remembered from the old picture.
        Doc().state.outlineFresh = 1;
        // A new picture is fitted to the window when it is larger (or shown
        // at actual size, when that was chosen last).
        ViewNewPicture();
        // An apex left outside the new picture would paint nothing.
        KeepApexInside(
            Doc().state, sourceImage->Picture().Width(), sourceImage->Picture().Height());
        SetUnsaved(false);
    }
    KeepTicking(*wedgeTimer);
}

void MainWindow::onActivate()
{
    kaleidoscopeImage->SetWidth(sourceImage->Width());
    kaleidoscopeImage->SetHeight(sourceImage->Height());
}

void MainWindow::onMouseDown()
{
    StopRender(*this);
}

void MainWindow::onClick()
{
    StopRender(*this);
}

void MainWindow::onKaleidoscopeImageClicked()
{
    StopRender(*this);
}

void MainWindow::onStopClicked()
{
    StopRender(*this);
    CancelPictureLoad();
}

void MainWindow::onShowSourceClicked()
{
    StopRender(*this);
    sourceImage->show();
    kaleidoscopeImage->hide();
    KeepTicking(*wedgeTimer);
}

void MainWindow::onShowKaleidClicked()
{
    wedgeTimer->stop();
    sourceImage->hide();
    kaleidoscopeImage->show();
}

void MainWindow::onXfer2SourceClicked()
{
    std::optional<PictureSnapshot> before = SnapshotForUndo(*this);
    sourceImage->Picture().Assign(kaleidoscopeImage->Picture());
    RecordPictureStep(*this, "Xfer2Source", std::move(before));
    // The new source picture holds no outline: draw the next one afresh.
    Doc().state.outlineFresh = 1;
    // The new source picture is shown, for choosing the next wedge on (a
    // render under way goes on from the source it started with, and shows
    // the new one when it ends).
    if (!RenderRunning(*this)) {
        sourceImage->show();
        kaleidoscopeImage->hide();
        KeepTicking(*wedgeTimer);
    }
    Doc().view.notice = "The kaleidoscope is now the source picture";
}

void MainWindow::onHelpClicked()
{
    Doc().help.Show(Doc().state.startDir + Doc().state.helpFileSuffix, App().Title());
}

void MainWindow::onFilesDropped(const std::vector<std::string>& files)
{
    // One picture at a time: the first file dropped.
    if (!files.empty())
        LoadSourcePicture(files.front());
}

void OpenStartPicture(const std::string& fileName)
{
    Dispatch([&] { LoadSourcePicture(fileName); });
}

void MainWindow::onLoadSaveClicked()
{
    StopRender(*this);
    wedgeTimer->stop();
    Doc().loadSaveWindow->showMaximizedInFront();
    hide();
}

} // namespace zentriscal
