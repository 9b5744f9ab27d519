#include "main_window.h"

#include "file_commands.h"
#include "load_save_window.h"
#include "main_commands.h"
#include "main_view.h"
#include "main_window_icon.h"
#include "picture_file_jobs.h"
#include "picture_history_commands.h"
#include "platform/dispatch.h"
#include "remembered_settings.h"
#include "render_command.h"

#include <QMainWindow>
#include <QTimer>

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

} // namespace

// The main window's form description: components, their properties and the
// handlers bound to their events.
MainWindow::MainWindow(TApplication* owner)
    : TForm(owner)
{
    Name = "Form1";
    SetCaption("Zentriscal");
    SetBounds(203, 120, 435, 300);
    SetWindowState(wsMaximized);
    SetIcon16(kMainWindowIcon);

    BuildMainMenus(*this);

    sourceImage = new TImage(this);
    sourceImage->Name = "Image1";
    sourceImage->SetBounds(8, 1, 241, 97);
    kaleidoscopeImage = new TImage(this);
    kaleidoscopeImage->Name = "Image2";
    kaleidoscopeImage->SetBounds(24, 24, 185, 105);
    kaleidoscopeImage->SetEnabled(false);
    newSourceLoaded = false;
    // The outline follows the pointer at the display's pace.
    wedgeTimer = NewFrameTimer(Window(), "Timer1", [this] { onWedgeTimerTick(); });
    renderTimer = NewFrameTimer(Window(), "renderTimer", [this] { ShowRenderProgress(*this); });
    previewImage = new TImage(this);
    previewImage->Name = "Image3";
    previewImage->SetEnabled(false);
    previewImage->SetAutoSize(true);
    previewImage->Hide();
    statusBar = new TStatusBar(this);
    statusBar->Name = "StatusBar1";
    statusBar->SetPanelCount(7);
    statusBar->SetButtonCaption("Stop (Esc)");

    OnActivate = [this](TObject*) { onActivate(); };
    OnClick = [this](TObject*) { onClick(); };
    OnClose = [this](TObject*, TCloseAction& action) {
        if (!onClose())
            action = caNone;
    };
    OnCreate = [this](TObject*) { onCreate(); };
    OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { onMouseDown(); };
    OnShow = [this](TObject*) { onShow(); };
    OnResize = [this](TObject*) { onResize(); };
    OnMouseWheel = [this](TObject*, TShiftState shift, int delta, int x, int y, bool& handled) {
        handled = onMouseWheel(shift, delta, x, y);
    };
    OnDropFiles
        = [this](TObject*, const std::vector<std::string>& files) { onFilesDropped(files); };
    sourceImage->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState shift, int x,
                                   int y) { onSourceMouseDown(button, shift, x, y); };
    sourceImage->OnMouseMove
        = [this](TObject*, TShiftState shift, int x, int y) { onSourceMouseMove(shift, x, y); };
    sourceImage->OnMouseUp = [this](TObject*, TMouseButton button, TShiftState shift, int x,
                                 int y) { onSourceMouseUp(button, shift, x, y); };
    sourceImage->OnMouseLeave = [this](TObject*) { onSourceMouseLeave(); };
    kaleidoscopeImage->OnClick = [this](TObject*) { onKaleidoscopeImageClicked(); };
    statusBar->OnButtonClick = [this](TObject*) { onStopClicked(); };
}

void MainWindow::onFacetsChosen(int count)
{
    shared.facetCount = count;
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
    shared.startDir = CurrentFolder();
    StopRender(*this);
    shared.facetCount = kDefaultFacetCount;
    sourceImage->SetAutoSize(true);
    kaleidoscopeImage->SetAutoSize(true);
    sourceImage->Show();
    kaleidoscopeImage->Hide();
    view = {};
    ResetLivePreview();
    ForgetPictureSteps(*this);
    RestoreSettings(*this);
    Application->OnRefresh = [this](TObject*) { onApplicationRefresh(); };
    Application->OnSessionEnding = [this] { return MayEnd(); };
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
        shared.outlineFresh = 1;
        // A new picture is fitted to the window when it is larger (or shown
        // at actual size, when that was chosen last).
        ViewNewPicture();
        // An apex left outside the new picture would paint nothing.
        KeepApexInside(shared, sourceImage->Picture().Width(), sourceImage->Picture().Height());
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
    sourceImage->Show();
    kaleidoscopeImage->Hide();
    KeepTicking(*wedgeTimer);
}

void MainWindow::onShowKaleidClicked()
{
    wedgeTimer->stop();
    sourceImage->Hide();
    kaleidoscopeImage->Show();
}

void MainWindow::onXfer2SourceClicked()
{
    std::optional<PictureSnapshot> before = SnapshotForUndo(*this);
    sourceImage->Picture().Assign(kaleidoscopeImage->Picture());
    RecordPictureStep(*this, "Xfer2Source", std::move(before));
    // The new source picture holds no outline: draw the next one afresh.
    shared.outlineFresh = 1;
    // The new source picture is shown, for choosing the next wedge on (a
    // render under way goes on from the source it started with, and shows
    // the new one when it ends).
    if (!RenderRunning(*this)) {
        sourceImage->Show();
        kaleidoscopeImage->Hide();
        KeepTicking(*wedgeTimer);
    }
    view.notice = "The kaleidoscope is now the source picture";
}

void MainWindow::onHelpClicked()
{
    const std::string helpPath = shared.startDir + shared.helpFileSuffix;
    Application->HelpFile = helpPath;
    Application->HelpCommand(HELP_CONTENTS, 0);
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
    loadSaveWindow->showMaximizedInFront();
    shared.mainWindow->Hide();
}

} // namespace zentriscal
