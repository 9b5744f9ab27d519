#pragma once

#include "engine/facet_counts.h"
#include "graphics/image.h"
#include "picture_view.h"
#include "platform/repaint_scheduler.h"
#include "render_command.h"
#include "shared_state.h"
#include "status_bar.h"

#include <QMainWindow>
#include <QRect>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QScrollArea;

namespace zentriscal {

// The main window: the source picture, the kaleidoscope picture, the menu
// bar with every command and the wedge selector's timer; beside them the View
// menu (zoom and the live preview beside the source) and the status bar. Its
// handlers share state only through the document the application object
// owns (document.h): its SharedState, its MainView and its histories.
//
// The pictures stand at places of their own on a client area that scrolls
// when they reach beyond the window (main_view.h arranges them). Mouse
// input that no enabled picture takes is the window's: a press stops a
// render, Ctrl and the wheel zoom.
class MainWindow : public QMainWindow
{
public:
    // Hidden until showInFront; its creation steps (onCreate) have run.
    MainWindow();
    ~MainWindow() override;

    // Shows the window, maximized unless it was last used restored, in
    // front of the program's other windows and active; the show steps run
    // before this returns.
    void showInFront();
    // The bounds the window has when it is not maximized: its frame's place
    // on the screen and the size of the window inside the frame. Set them
    // before maximizing: Qt restores what it saw last.
    QRect NormalBounds() const { return normalBounds_; }
    void SetNormalBounds(const QRect& bounds);
    // Whether showInFront maximizes the window.
    void SetShownMaximized(bool maximized) { shownMaximized_ = maximized; }
    // Whether the window is maximized now (the window manager may have
    // changed it); before it is shown, whether showInFront maximizes it.
    bool Maximized() const;

    // The client area and the visible part of it (the window's inside
    // below the menu bar and above the status bar, less scroll bars), and
    // how far it is scrolled.
    QWidget* ClientArea() const { return client_; }
    int ClientWidth() const;
    int ClientHeight() const;
    int ScrollLeft() const;
    int ScrollTop() const;
    // Scrolls the client area (as far as the pictures on it reach).
    void ScrollTo(int left, int top);
    // Lets the client area's new extent reach the scroll bars now, so that
    // ClientWidth and ClientHeight tell the room left beside them.
    void SettleLayout();
    // Sizes the client area to cover every visible picture.
    void UpdateScrollExtent();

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

    PictureView* sourceImage;
    PictureView* kaleidoscopeImage;
    PictureView* previewImage;
    StatusBar* statusBar;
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
    void onSourceMouseDown(Qt::MouseButton button, int x, int y);
    void onSourceMouseMove(int x, int y);
    void onSourceMouseUp(Qt::MouseButton button, int x, int y);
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
    bool onMouseWheel(Qt::KeyboardModifiers keys, int wheelDelta, int x, int y);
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

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Mouse input on the client area, and the size of its visible part.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Takes the bounds from the window while it is shown restored.
    void TakeNormalBounds();
    // Whether the window takes this drag, and if so marks it as a copy.
    bool TakeDrag(QDropEvent* event);

    QScrollArea* scroller_;
    QWidget* client_;
    QRect normalBounds_;
    bool shownMaximized_ = true;
    bool leftPressed_ = false;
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
