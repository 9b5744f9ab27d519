#pragma once

#include "engine/facet_counts.h"
#include "graphics/image.h"
#include "platform/application.h"
#include "platform/forms.h"
#include "platform/image.h"
#include "platform/menus.h"
#include "platform/status_bar.h"
#include "platform/timer.h"
#include "render_command.h"
#include "shared_state.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

    TMainMenu* mainMenu;
    TMenuItem* loadSaveItem;
    TMenuItem* kaleidoscopeItem;
    TMenuItem* seamlessFillItem;
    TMenuItem* seamlessTileItem;
    TMenuItem* facetsMenu;
    // The items of the facets menu, one for each of kFacetCounts, in order.
    std::array<TMenuItem*, kFacetCounts.size()> facetItems {};
    TMenuItem* stopItem;
    TMenuItem* showSourceItem;
    TMenuItem* showKaleidItem;
    TMenuItem* xfer2SourceItem;
    TImage* sourceImage;
    TImage* kaleidoscopeImage;
    TTimer* wedgeTimer;
    // Shows a render under way as its workers finish it, at the display's
    // pace (render_command.h); on only while one is.
    TTimer* renderTimer;
    std::unique_ptr<RunningRender> render;
    TMenuItem* helpItem;
    TMenuItem* facetsSeparator;
    TMenuItem* fewerFacetsItem;
    TMenuItem* moreFacetsItem;
    // The facets menu's Wedge… (wedge_command.h): apex, angle and facets
    // typed as numbers.
    TMenuItem* wedgeSeparator;
    TMenuItem* wedgeItem;
    TMenuItem* viewMenu;
    TMenuItem* fitToWindowItem;
    TMenuItem* actualSizeItem;
    TMenuItem* zoomInItem;
    TMenuItem* zoomOutItem;
    TMenuItem* viewSeparator;
    TMenuItem* liveItem;
    TMenuItem* smoothEdgesItem;
    TImage* previewImage;
    TStatusBar* statusBar;
    // The File menu (file_commands.h), first in the menu bar.
    TMenuItem* fileMenu = nullptr;
    TMenuItem* openItem = nullptr;
    TMenuItem* openRecentMenu = nullptr;
    std::array<TMenuItem*, 10> recentItems {};
    TMenuItem* fileSeparator = nullptr;
    TMenuItem* saveItem = nullptr;
    TMenuItem* saveAsItem = nullptr;
    TMenuItem* saveTileCellItem = nullptr;
    TMenuItem* exportAnimationItem = nullptr;
    TMenuItem* losslessWebpItem = nullptr;
    TMenuItem* quitSeparator = nullptr;
    TMenuItem* quitItem = nullptr;
    // The Edit menu (picture_history_commands.h), after the File menu.
    TMenuItem* editMenu = nullptr;
    TMenuItem* undoItem = nullptr;
    TMenuItem* redoItem = nullptr;

    // Sets the facet count, as its item in the facets menu does.
    void onFacetsChosen(int count);
    void onCreate(TObject* Sender);
    void onMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void onClose(TObject* Sender, TCloseAction& Action);
    void onStopClicked(TObject* Sender);
    void onShowSourceClicked(TObject* Sender);
    void onShowKaleidClicked(TObject* Sender);
    void onLoadSaveClicked(TObject* Sender);
    void onXfer2SourceClicked(TObject* Sender);
    void onKaleidoscopeClicked(TObject* Sender);
    void onSeamlessFillClicked(TObject* Sender);
    void onSeamlessTileClicked(TObject* Sender);
    void onSmoothEdgesClicked(TObject* Sender);
    void onActivate(TObject* Sender);
    void onClick(TObject* Sender);
    void onWedgeTimerTick(TObject* Sender);
    void onSourceMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void onSourceMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void onSourceMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void onMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void onShow(TObject* Sender);
    void onKaleidoscopeImageClicked(TObject* Sender);
    void onHelpClicked(TObject* Sender);
    void onFilesDropped(TObject* Sender, const std::vector<std::string>& Files);
    void onFewerFacetsClicked(TObject* Sender);
    void onMoreFacetsClicked(TObject* Sender);
    void onWedgeClicked(TObject* Sender);
    void onFitToWindowClicked(TObject* Sender);
    void onActualSizeClicked(TObject* Sender);
    void onZoomInClicked(TObject* Sender);
    void onZoomOutClicked(TObject* Sender);
    void onLiveClicked(TObject* Sender);
    void onResize(TObject* Sender);
    void onMouseWheel(
        TObject* Sender, TShiftState Shift, int WheelDelta, int X, int Y, bool& Handled);
    void onSourceMouseLeave(TObject* Sender);
    void onApplicationRefresh(TObject* Sender);
    void onQuitClicked(TObject* Sender);

    // The kaleidoscope picture holds a finished render that has not been
    // saved: closing asks first, and the caption carries a "*".
    bool unsaved = false;
    void SetUnsaved(bool value);
    // Sets the window's caption from the state it names (the "*" of unsaved).
    void ShowCaption();
    // Whether the program may end now: yes when nothing is unsaved, or when
    // the user says Quit to the question about the unsaved kaleidoscope.
    bool MayEnd();

    // The facets menu's item for this count.
    TMenuItem* facetItem(int count) const;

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
