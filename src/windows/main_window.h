#pragma once

#include "engine/facet_counts.h"
#include "graphics/image.h"
#include "platform/application.h"
#include "platform/forms.h"
#include "platform/image.h"
#include "platform/repaint_scheduler.h"
#include "platform/status_bar.h"
#include "render_command.h"
#include "shared_state.h"

#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace zentriscal {

// The main window: the source picture, the kaleidoscope picture, the menu
// bar with every command and the wedge selector's timer; beside them the View
// menu (zoom and the live preview beside the source) and the status bar. Its
// handlers share state only through the SharedState of shared_state.h and
// the MainView of main_view.h.
class MainWindow : public TForm
{
public:
    explicit MainWindow(TApplication* owner);

    // The commands (main_commands.h), each an action of the window.
    QAction* loadSaveAction = nullptr;
    QAction* kaleidoscopeAction = nullptr;
    QAction* seamlessFillAction = nullptr;
    QAction* seamlessTileAction = nullptr;
    QAction* stopAction = nullptr;
    QAction* showSourceAction = nullptr;
    QAction* showKaleidAction = nullptr;
    QAction* xfer2SourceAction = nullptr;
    QAction* helpAction = nullptr;
    QMenu* facetsMenu = nullptr;
    // The facets menu's counts, one for each of kFacetCounts, in order.
    std::array<QAction*, kFacetCounts.size()> facetActions {};
    QAction* fewerFacetsAction = nullptr;
    QAction* moreFacetsAction = nullptr;
    // The facets menu's Wedge… (wedge_command.h): apex, angle and facets
    // typed as numbers.
    QAction* wedgeAction = nullptr;
    QMenu* viewMenu = nullptr;
    QAction* fitToWindowAction = nullptr;
    QAction* actualSizeAction = nullptr;
    QAction* zoomInAction = nullptr;
    QAction* zoomOutAction = nullptr;
    QAction* liveAction = nullptr;
    QAction* smoothEdgesAction = nullptr;
    // The File menu (file_commands.h), first in the menu bar.
    QMenu* fileMenu = nullptr;
    QAction* openAction = nullptr;
    QMenu* openRecentMenu = nullptr;
    std::array<QAction*, 10> recentActions {};
    QAction* saveAction = nullptr;
    QAction* saveAsAction = nullptr;
    QAction* saveTileCellAction = nullptr;
    QAction* exportAnimationAction = nullptr;
    QAction* losslessWebpAction = nullptr;
    QAction* quitAction = nullptr;
    // The Edit menu (picture_history_commands.h), after the File menu.
    QMenu* editMenu = nullptr;
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;

    TImage* sourceImage;
    TImage* kaleidoscopeImage;
    TImage* previewImage;
    TStatusBar* statusBar;
    // Draws the wedge outline while the source picture is shown (every
    // display frame).
    QTimer* wedgeTimer;
    // Shows a render under way as its workers finish it, at the display's
    // pace (render_command.h); on only while one is.
    QTimer* renderTimer;
    std::unique_ptr<RunningRender> render;

    // Sets the facet count, as its item in the facets menu does.
    void onFacetsChosen(int count);
    void onCreate();
    void onMouseDown();
    // Whether the window may close now.
    bool onClose();
    void onStopClicked();
    void onShowSourceClicked();
    void onShowKaleidClicked();
    void onLoadSaveClicked();
    void onXfer2SourceClicked();
    void onKaleidoscopeClicked();
    void onSeamlessFillClicked();
    void onSeamlessTileClicked();
    void onSmoothEdgesClicked();
    void onActivate();
    void onClick();
    void onWedgeTimerTick();
    void onSourceMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    void onSourceMouseMove(TShiftState Shift, int X, int Y);
    void onSourceMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    void onShow();
    void onKaleidoscopeImageClicked();
    void onHelpClicked();
    void onFilesDropped(const std::vector<std::string>& files);
    void onFewerFacetsClicked();
    void onMoreFacetsClicked();
    void onWedgeClicked();
    void onFitToWindowClicked();
    void onActualSizeClicked();
    void onZoomInClicked();
    void onZoomOutClicked();
    void onLiveClicked();
    void onResize();
    // Whether the window took the turn (otherwise the view scrolls).
    bool onMouseWheel(TShiftState shift, int wheelDelta, int x, int y);
    void onSourceMouseLeave();
    void onApplicationRefresh();
    void onQuitClicked();

    // The kaleidoscope picture holds a finished render that has not been
    // saved: closing asks first, and the caption carries a "*".
    bool unsaved = false;
    void SetUnsaved(bool value);
    // Sets the window's caption from the state it names (the "*" of unsaved).
    void ShowCaption();
    // Whether the program may end now: yes when nothing is unsaved, or when
    // the user says Quit to the question about the unsaved kaleidoscope.
    bool MayEnd();

    // The facets menu's action for this count.
    QAction* facetAction(int count) const;

    // Set by a completed load, cleared when the window is next shown: the
    // show steps then copy the new source picture into the kaleidoscope.
    bool newSourceLoaded = false;
    // The new source picture's copy made where it was read, for the show
    // steps to take instead of copying it on the window's thread; empty
    // when they copy it themselves.
    std::unique_ptr<Image> loadedCopy;

    // Draws the wedge outline at the pointer into the source picture.
    void DrawWedgeOnSource();
};

// Starts timer unless it runs already (a new start would put its next tick
// off).
inline void KeepTicking(QTimer& timer)
{
    if (!timer.isActive())
        timer.start();
}

// Opens a picture file, for every way of opening one (the Load/Save window,
// the command line, a file dropped on the main window, the file dialogs):
// the file is read on a worker (picture_file_jobs.h) and, once read in
// full, becomes the source picture: newSourceLoaded is checked, and the
// main window shows the new picture in the source view with the wedge
// active (a render under way stops), running its show steps, which copy the
// picture into the kaleidoscope picture; then the Load/Save window is
// hidden and whenLoaded runs. A file that cannot be read changes nothing:
// its failure, naming the file, is shown in the standard display. While
// another file is being opened the call is refused with a message.
void LoadSourcePicture(const std::string& fileName, std::function<void()> whenLoaded = {});

// The entry point's load of the picture named on its command line, before
// the message loop: a failure is shown in the standard display, and the
// program starts without a picture.
void OpenStartPicture(const std::string& fileName);

} // namespace zentriscal
