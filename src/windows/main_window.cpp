#include "main_window.h"

#include "event_binding.h"
#include "file_commands.h"
#include "load_save_window.h"
#include "main_view.h"
#include "main_window_icon.h"
#include "picture_file_jobs.h"
#include "picture_history_commands.h"
#include "platform/dispatch.h"
#include "remembered_settings.h"
#include "render_command.h"

#include <algorithm>
#include <filesystem>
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

TMenuItem* NewMenuItem(MainWindow* form, const char* name, const char* caption)
{
    auto* item = new TMenuItem(form);
    item->Name = name;
    item->SetCaption(caption);
    return item;
}

TMenuItem* NewMenuItem(MainWindow* form, const char* name, const char* caption, const char* key)
{
    TMenuItem* item = NewMenuItem(form, name, caption);
    item->SetShortCut(key);
    return item;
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

    mainMenu = new TMainMenu(this);
    loadSaveItem = NewMenuItem(this, "LoadSave1", "Load/Save");
    kaleidoscopeItem = NewMenuItem(this, "Kaleidoscope1", "Kaleidoscope");
    seamlessFillItem = NewMenuItem(this, "seamlessFillItem", "Seamless Fill", "Shift+F5");
    seamlessTileItem = NewMenuItem(this, "seamlessTileItem", "Seamless Tile", "Ctrl+F5");
    facetsMenu = NewMenuItem(this, "facets1", "facets?");
    stopItem = NewMenuItem(this, "Stop1", "Stop");
    showSourceItem = NewMenuItem(this, "ShowSource1", "ShowSource");
    showKaleidItem = NewMenuItem(this, "ShowKaleid1", "ShowKaleid");
    for (std::size_t i = 0; i < kFacetCounts.size(); ++i) {
        const std::string count = std::to_string(kFacetCounts[i]);
        facetItems[i] = NewMenuItem(this, ("N" + count + "1").c_str(), count.c_str());
        facetItems[i]->SetRadioItem(true);
        facetItems[i]->OnClick = [this, i](TObject*) { onFacetsChosen(kFacetCounts[i]); };
    }
    xfer2SourceItem = NewMenuItem(this, "Xfer2Source1", "Xfer2Source");
    helpItem = NewMenuItem(this, "Help1", "Help");
    facetsSeparator = NewMenuItem(this, "N1", "-");
    fewerFacetsItem = NewMenuItem(this, "FewerFacets1", "Fewer Facets", "[");
    moreFacetsItem = NewMenuItem(this, "MoreFacets1", "More Facets", "]");
    for (TMenuItem* count : facetItems)
        facetsMenu->Add(count);
    wedgeSeparator = NewMenuItem(this, "wedgeSeparator", "-");
    wedgeItem = NewMenuItem(this, "wedgeItem", "Wedge\u2026", "F6");
    for (TMenuItem* item :
        { facetsSeparator, fewerFacetsItem, moreFacetsItem, wedgeSeparator, wedgeItem })
        facetsMenu->Add(item);
    viewMenu = NewMenuItem(this, "View1", "View");
    fitToWindowItem = NewMenuItem(this, "FittoWindow1", "Fit to Window", "Ctrl+0");
    actualSizeItem = NewMenuItem(this, "ActualSize1", "Actual Size", "Ctrl+1");
    zoomInItem = NewMenuItem(this, "ZoomIn1", "Zoom In", "Ctrl++");
    zoomInItem->AddSecondaryShortCut("Ctrl+=");
    zoomOutItem = NewMenuItem(this, "ZoomOut1", "Zoom Out", "Ctrl+-");
    viewSeparator = NewMenuItem(this, "N2", "-");
    liveItem = NewMenuItem(this, "Live1", "Live", "Ctrl+L");
    liveItem->SetAutoCheck(true);
    smoothEdgesItem = NewMenuItem(this, "smoothEdgesItem", "Smooth Edges", "Ctrl+Shift+A");
    smoothEdgesItem->SetAutoCheck(true);
    for (TMenuItem* item : { fitToWindowItem, actualSizeItem, zoomInItem, zoomOutItem,
             viewSeparator, liveItem, smoothEdgesItem })
        viewMenu->Add(item);
    BuildFileMenu(*this);
    BuildEditMenu(*this);
    // Ctrl+O is the File menu's Open....
    loadSaveItem->SetShortCut("Ctrl+Shift+O");
    kaleidoscopeItem->SetShortCut("F5");
    stopItem->SetShortCut("Esc");
    showSourceItem->SetShortCut("F2");
    showKaleidItem->SetShortCut("F3");
    xfer2SourceItem->SetShortCut("Ctrl+T");
    helpItem->SetShortCut("F1");
    for (TMenuItem* item : { fileMenu, editMenu, loadSaveItem, kaleidoscopeItem, seamlessFillItem,
             seamlessTileItem, facetsMenu, stopItem, showSourceItem, showKaleidItem,
             xfer2SourceItem, helpItem, viewMenu })
        mainMenu->Add(item);

    sourceImage = new TImage(this);
    sourceImage->Name = "Image1";
    sourceImage->SetBounds(8, 1, 241, 97);
    kaleidoscopeImage = new TImage(this);
    kaleidoscopeImage->Name = "Image2";
    kaleidoscopeImage->SetBounds(24, 24, 185, 105);
    kaleidoscopeImage->SetEnabled(false);
    newSourceLoaded = false;
    wedgeTimer = new TTimer(this);
    wedgeTimer->Name = "Timer1";
    wedgeTimer->SetEnabled(false);
    wedgeTimer->SetInterval(1);
    renderTimer = new TTimer(this);
    renderTimer->Name = "renderTimer";
    renderTimer->SetEnabled(false);
    renderTimer->SetInterval(TTimer::kFrameMilliseconds);
    renderTimer->OnTimer = [this](TObject*) { ShowRenderProgress(*this); };
    previewImage = new TImage(this);
    previewImage->Name = "Image3";
    previewImage->SetEnabled(false);
    previewImage->SetAutoSize(true);
    previewImage->Hide();
    statusBar = new TStatusBar(this);
    statusBar->Name = "StatusBar1";
    statusBar->SetPanelCount(7);
    statusBar->SetButtonCaption("Stop (Esc)");

    OnActivate = Bind(this, &MainWindow::onActivate);
    OnClick = Bind(this, &MainWindow::onClick);
    OnClose = Bind(this, &MainWindow::onClose);
    OnCreate = Bind(this, &MainWindow::onCreate);
    OnMouseDown = Bind(this, &MainWindow::onMouseDown);
    OnMouseMove = Bind(this, &MainWindow::onMouseMove);
    OnShow = Bind(this, &MainWindow::onShow);
    sourceImage->OnMouseDown = Bind(this, &MainWindow::onSourceMouseDown);
    sourceImage->OnMouseMove = Bind(this, &MainWindow::onSourceMouseMove);
    sourceImage->OnMouseUp = Bind(this, &MainWindow::onSourceMouseUp);
    kaleidoscopeImage->OnClick = Bind(this, &MainWindow::onKaleidoscopeImageClicked);
    wedgeTimer->OnTimer = Bind(this, &MainWindow::onWedgeTimerTick);
    loadSaveItem->OnClick = Bind(this, &MainWindow::onLoadSaveClicked);
    kaleidoscopeItem->OnClick = Bind(this, &MainWindow::onKaleidoscopeClicked);
    seamlessFillItem->OnClick = Bind(this, &MainWindow::onSeamlessFillClicked);
    seamlessTileItem->OnClick = Bind(this, &MainWindow::onSeamlessTileClicked);
    smoothEdgesItem->OnClick = Bind(this, &MainWindow::onSmoothEdgesClicked);
    stopItem->OnClick = Bind(this, &MainWindow::onStopClicked);
    showSourceItem->OnClick = Bind(this, &MainWindow::onShowSourceClicked);
    showKaleidItem->OnClick = Bind(this, &MainWindow::onShowKaleidClicked);
    xfer2SourceItem->OnClick = Bind(this, &MainWindow::onXfer2SourceClicked);
    helpItem->OnClick = Bind(this, &MainWindow::onHelpClicked);
    OnDropFiles = Bind(this, &MainWindow::onFilesDropped);
    fewerFacetsItem->OnClick = Bind(this, &MainWindow::onFewerFacetsClicked);
    moreFacetsItem->OnClick = Bind(this, &MainWindow::onMoreFacetsClicked);
    wedgeItem->OnClick = Bind(this, &MainWindow::onWedgeClicked);
    fitToWindowItem->OnClick = Bind(this, &MainWindow::onFitToWindowClicked);
    actualSizeItem->OnClick = Bind(this, &MainWindow::onActualSizeClicked);
    zoomInItem->OnClick = Bind(this, &MainWindow::onZoomInClicked);
    zoomOutItem->OnClick = Bind(this, &MainWindow::onZoomOutClicked);
    liveItem->OnClick = Bind(this, &MainWindow::onLiveClicked);
    OnResize = Bind(this, &MainWindow::onResize);
    OnMouseWheel = Bind(this, &MainWindow::onMouseWheel);
    sourceImage->OnMouseLeave = Bind(this, &MainWindow::onSourceMouseLeave);
    statusBar->OnButtonClick = Bind(this, &MainWindow::onStopClicked);
}

void MainWindow::onFacetsChosen(int count)
{
    shared.facetCount = count;
}

TMenuItem* MainWindow::facetItem(int count) const
{
    const auto* place = std::find(kFacetCounts.begin(), kFacetCounts.end(), count);
    return place == kFacetCounts.end()
        ? nullptr
        : facetItems[static_cast<std::size_t>(place - kFacetCounts.begin())];
}

void MainWindow::onCreate(TObject*)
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
    Application->OnRefresh = Bind(this, &MainWindow::onApplicationRefresh);
    Application->OnSessionEnding = [this] { return MayEnd(); };
}

void MainWindow::onShow(TObject*)
{
    kaleidoscopeImage->SetWidth(sourceImage->Width());
    kaleidoscopeImage->SetHeight(sourceImage->Height());
    if (newSourceLoaded) {
        newSourceLoaded = false;
        const TPicture& source = sourceImage->Picture();
        if (loadedCopy && loadedCopy->Width() == source.Width()
            && loadedCopy->Height() == source.Height())
            kaleidoscopeImage->Picture().SetGraphic(std::move(loadedCopy));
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
    wedgeTimer->SetEnabled(true);
}

void MainWindow::onActivate(TObject*)
{
    kaleidoscopeImage->SetWidth(sourceImage->Width());
    kaleidoscopeImage->SetHeight(sourceImage->Height());
}

void MainWindow::onMouseDown(TObject*, TMouseButton, TShiftState, int, int)
{
    StopRender(*this);
}

void MainWindow::onClick(TObject*)
{
    StopRender(*this);
}

void MainWindow::onKaleidoscopeImageClicked(TObject*)
{
    StopRender(*this);
}

void MainWindow::onMouseMove(TObject*, TShiftState, int, int)
{ }

void MainWindow::onStopClicked(TObject*)
{
    StopRender(*this);
    CancelPictureLoad();
}

void MainWindow::onShowSourceClicked(TObject*)
{
    StopRender(*this);
    sourceImage->Show();
    kaleidoscopeImage->Hide();
    wedgeTimer->SetEnabled(true);
}

void MainWindow::onShowKaleidClicked(TObject*)
{
    wedgeTimer->SetEnabled(false);
    sourceImage->Hide();
    kaleidoscopeImage->Show();
}

void MainWindow::onXfer2SourceClicked(TObject*)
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
        wedgeTimer->SetEnabled(true);
    }
    view.notice = "The kaleidoscope is now the source picture";
}

void MainWindow::onHelpClicked(TObject*)
{
    const std::string helpPath = shared.startDir + shared.helpFileSuffix;
    Application->HelpFile = helpPath;
    Application->HelpCommand(HELP_CONTENTS, 0);
}

void MainWindow::onFilesDropped(TObject*, const std::vector<std::string>& Files)
{
    // One picture at a time: the first file dropped.
    if (!Files.empty())
        LoadSourcePicture(Files.front());
}

void OpenStartPicture(const std::string& fileName)
{
    Dispatch([&] { LoadSourcePicture(fileName); });
}

void MainWindow::onLoadSaveClicked(TObject*)
{
    StopRender(*this);
    wedgeTimer->SetEnabled(false);
    loadSaveWindow->showMaximizedInFront();
    shared.mainWindow->Hide();
}

} // namespace zentriscal
