/*
 * Turns one table of commands into the main window's actions, shortcuts and menu bar. Each row
 * ties a pointer to a window member to a name, a caption, keys and a function; BuildMainMenus
 * walks the rows, makes an action for each and stores it through that pointer. The facet counts
 * and recent files get their actions from their own lists in the same call. Only then are the
 * menus filled, from the window's members rather than from the table, so the actions have to exist
 * first. A chosen action goes through the message loop to Dispatch, which runs the row's function
 * on the window.
 */
#include "main_commands.h"

#include "engine/facet_counts.h"
#include "export_animation_command.h"
#include "file_commands.h"
#include "main_window.h"
#include "picture_history_commands.h"
#include "platform/dispatch.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <array>
#include <functional>
#include <string>
#include <utility>

namespace zentriscal {

namespace {

// The row order has no effect on the menus, which BuildMainMenus lays out member by member. A
// missing key must be "" and not null, because the first character is read to test for it. The
// lambdas capture nothing, so that they convert to the plain function pointer in run and the table
// can be constexpr; the window reaches them as their argument.
constexpr std::array kCommands = {
    // File
    MainCommand { &MainWindow::openAction, "OpenItem", "Open\u2026", "Ctrl+O", "", false,
        [](MainWindow& w) { OpenChosen(w); } },
    MainCommand { &MainWindow::saveAction, "SaveItem", "Save", "Ctrl+S", "", false,
        [](MainWindow& w) { SaveChosen(w); } },
    MainCommand { &MainWindow::saveAsAction, "SaveAsItem", "Save As\u2026", "Ctrl+Shift+S", "",
        false, [](MainWindow& w) { SaveAsChosen(w); } },
    MainCommand { &MainWindow::saveTileCellAction, "SaveTileCellItem", "Save Tile Cell\u2026", "",
        "", false, [](MainWindow& w) { SaveTileCellChosen(w); } },
    MainCommand { &MainWindow::exportAnimationAction, "ExportAnimationItem",
        "Export Animation\u2026", "Ctrl+E", "", false,
        [](MainWindow& w) { ExportAnimationChosen(w); } },
    MainCommand { &MainWindow::losslessWebpAction, "LosslessWebpItem", "Lossless WebP", "", "",
        true, [](MainWindow& w) { LosslessWebpChosen(w); } },
    MainCommand { &MainWindow::quitAction, "QuitItem", "Quit", "Ctrl+Q", "", false,
        [](MainWindow& w) { w.onQuitClicked(); } },
    // Edit
    MainCommand { &MainWindow::undoAction, "undoItem", "Undo", "Ctrl+Z", "", false,
        [](MainWindow& w) { UndoPictureStep(w); } },
    MainCommand { &MainWindow::redoAction, "redoItem", "Redo", "Ctrl+Shift+Z", "Ctrl+Y", false,
        [](MainWindow& w) { RedoPictureStep(w); } },
    // The menu bar's own commands (Ctrl+O is the File menu's Open…).
    MainCommand { &MainWindow::loadSaveAction, "LoadSave1", "Load/Save", "Ctrl+Shift+O", "", false,
        [](MainWindow& w) { w.onLoadSaveClicked(); } },
    MainCommand { &MainWindow::kaleidoscopeAction, "Kaleidoscope1", "Kaleidoscope", "F5", "", false,
        [](MainWindow& w) { w.onKaleidoscopeClicked(); } },
    MainCommand { &MainWindow::seamlessFillAction, "seamlessFillItem", "Seamless Fill", "Shift+F5",
        "", false, [](MainWindow& w) { w.onSeamlessFillClicked(); } },
    MainCommand { &MainWindow::seamlessTileAction, "seamlessTileItem", "Seamless Tile", "Ctrl+F5",
        "", false, [](MainWindow& w) { w.onSeamlessTileClicked(); } },
    MainCommand { &MainWindow::stopAction, "Stop1", "Stop", "Esc", "", false,
        [](MainWindow& w) { w.onStopClicked(); } },
    MainCommand { &MainWindow::showSourceAction, "ShowSource1", "ShowSource", "F2", "", false,
        [](MainWindow& w) { w.onShowSourceClicked(); } },
    MainCommand { &MainWindow::showKaleidAction, "ShowKaleid1", "ShowKaleid", "F3", "", false,
        [](MainWindow& w) { w.onShowKaleidClicked(); } },
    MainCommand { &MainWindow::xfer2SourceAction, "Xfer2Source1", "Xfer2Source", "Ctrl+T", "",
        false, [](MainWindow& w) { w.onXfer2SourceClicked(); } },
    MainCommand { &MainWindow::helpAction, "Help1", "Help", "F1", "", false,
        [](MainWindow& w) { w.onHelpClicked(); } },
    // The facets menu
    MainCommand { &MainWindow::fewerFacetsAction, "FewerFacets1", "Fewer Facets", "[", "", false,
        [](MainWindow& w) { w.onFewerFacetsClicked(); } },
    MainCommand { &MainWindow::moreFacetsAction, "MoreFacets1", "More Facets", "]", "", false,
        [](MainWindow& w) { w.onMoreFacetsClicked(); } },
    MainCommand { &MainWindow::wedgeAction, "wedgeItem", "Wedge\u2026", "F6", "", false,
        [](MainWindow& w) { w.onWedgeClicked(); } },
    // View
    MainCommand { &MainWindow::fitToWindowAction, "FittoWindow1", "Fit to Window", "Ctrl+0", "",
        false, [](MainWindow& w) { w.onFitToWindowClicked(); } },
    MainCommand { &MainWindow::actualSizeAction, "ActualSize1", "Actual Size", "Ctrl+1", "", false,
        [](MainWindow& w) { w.onActualSizeClicked(); } },
    // Ctrl+= too: the key under "+" without Shift.
    MainCommand { &MainWindow::zoomInAction, "ZoomIn1", "Zoom In", "Ctrl++", "Ctrl+=", false,
        [](MainWindow& w) { w.onZoomInClicked(); } },
    MainCommand { &MainWindow::zoomOutAction, "ZoomOut1", "Zoom Out", "Ctrl+-", "", false,
        [](MainWindow& w) { w.onZoomOutClicked(); } },
    MainCommand { &MainWindow::liveAction, "Live1", "Live", "Ctrl+L", "", true,
        [](MainWindow& w) { w.onLiveClicked(); } },
    MainCommand { &MainWindow::smoothEdgesAction, "smoothEdgesItem", "Smooth Edges", "Ctrl+Shift+A",
        "", true, [](MainWindow& w) { w.onSmoothEdgesClicked(); } },
};

// An action of the window that runs command from the message loop: queued,
// so that it runs once the menu has closed, not inside the menu's own mouse
// handling, and a long command leaves the menu bar usable.
QAction* NewAction(MainWindow& window, const std::string& objectName, const QString& caption,
    std::function<void()> command)
{
    auto* action = new QAction(caption, &window);
    action->setObjectName(QString::fromStdString(objectName));
    // The window is the connection's context object: a queued call still waiting when the window
    // is destroyed is dropped, so command never runs with a dangling window. Only triggered is
    // connected, which setChecked does not emit, so putting a check mark in step with its setting
    // does not run the command again.
    QObject::connect(
        action, &QAction::triggered, &window, [command = std::move(command)] { Dispatch(command); },
        Qt::QueuedConnection);
    return action;
}

QMenu* AddMenu(QMenuBar* bar, const char* objectName, const char* title)
{
    QMenu* menu = bar->addMenu(QString::fromUtf8(title));
    menu->setObjectName(objectName);
    // The menu and the action that stands for it in the bar are separate objects; both get the
    // name, so that a search for either finds it.
    menu->menuAction()->setObjectName(objectName);
    return menu;
}

} // namespace

std::span<const MainCommand> MainCommands()
{
    // The table has static storage, so the span stays valid for the whole run of the program.
    return kCommands;
}

// Called from the window's constructor before the picture views exist. That works because nothing
// here touches them, and the queued handlers that do cannot run until the message loop does. The
// actions must exist before the first refresh, which reads the check marks of the facet, Live and
// Smooth Edges actions.
void BuildMainMenus(MainWindow& window)
{
    for (const MainCommand& command : kCommands) {
        QAction* action = NewAction(window, command.objectName, QString::fromUtf8(command.caption),
            [&window, run = command.run] { run(window); });
        // The first sequence in the list is the one the menu shows, so key must go in before
        // otherKey. Redo thus shows Ctrl+Shift+Z and also answers to Ctrl+Y; a row with neither
        // key gets an empty list and no shortcut.
        QList<QKeySequence> keys;
        if (*command.key)
            keys.append(QKeySequence(QString::fromUtf8(command.key), QKeySequence::PortableText));
        if (*command.otherKey)
            keys.append(
                QKeySequence(QString::fromUtf8(command.otherKey), QKeySequence::PortableText));
        action->setShortcuts(keys);
        action->setCheckable(command.checkable);
        // Writes to the window member the row names; the menu code below reads these members.
        window.*command.action = action;
    }

    // The facet counts, drawn as one group of radio items: the one checked
    // is the count in use.
    auto* counts = new QActionGroup(&window);
    for (std::size_t i = 0; i < kFacetCounts.size(); ++i) {
        const int count = kFacetCounts[i];
        // The object names automation finds the facet items by: the count
        // between "N" and "1".
        std::string name = "N";
        // A count of 12 gives 12 * 10 + 1 = 121, so the name is "N121".
        name += std::to_string(count * 10 + 1);
        QAction* action = NewAction(window, name, QString::number(count),
            [&window, count] { window.onFacetsChosen(count); });
        action->setCheckable(true);
        counts->addAction(action);
        // Slot i must hold the action for kFacetCounts[i]: ShowFacetCount and facetAction both
        // match the two arrays by index.
        window.facetActions[i] = action;
    }
    // Each action carries its slot number, not a file name, so the file is looked up when the item
    // is chosen. The captions start out empty, and all these actions share one object name.
    for (std::size_t i = 0; i < window.recentActions.size(); ++i) {
        window.recentActions[i]
            = NewAction(window, "RecentItem", QString(), [i] { OpenRecentFile(i); });
    }

    QMenuBar* bar = window.menuBar();
    window.fileMenu = AddMenu(bar, "FileMenu", "File");
    window.fileMenu->addAction(window.openAction);
    window.openRecentMenu = window.fileMenu->addMenu("Open Recent");
    window.openRecentMenu->setObjectName("OpenRecentMenu");
    for (QAction* recent : window.recentActions)
        window.openRecentMenu->addAction(recent);
    window.fileMenu->addSeparator();
    for (QAction* action : { window.saveAction, window.saveAsAction, window.saveTileCellAction,
             window.exportAnimationAction, window.losslessWebpAction })
        window.fileMenu->addAction(action);
    window.fileMenu->addSeparator();
    window.fileMenu->addAction(window.quitAction);

    window.editMenu = AddMenu(bar, "editMenu", "Edit");
    window.editMenu->addAction(window.undoAction);
    window.editMenu->addAction(window.redoAction);

    // Added to the bar itself, these are commands chosen with one click, without a menu to open.
    // Items appear in the order they are added, which is why the facets menu is made between this
    // group and the one that starts with Stop.
    for (QAction* action : { window.loadSaveAction, window.kaleidoscopeAction,
             window.seamlessFillAction, window.seamlessTileAction })
        bar->addAction(action);
    window.facetsMenu = AddMenu(bar, "facets1", "facets?");
    for (QAction* count : window.facetActions)
        window.facetsMenu->addAction(count);
    window.facetsMenu->addSeparator();
    window.facetsMenu->addAction(window.fewerFacetsAction);
    window.facetsMenu->addAction(window.moreFacetsAction);
    window.facetsMenu->addSeparator();
    window.facetsMenu->addAction(window.wedgeAction);
    for (QAction* action : { window.stopAction, window.showSourceAction, window.showKaleidAction,
             window.xfer2SourceAction, window.helpAction })
        bar->addAction(action);

    window.viewMenu = AddMenu(bar, "View1", "View");
    for (QAction* action : { window.fitToWindowAction, window.actualSizeAction, window.zoomInAction,
             window.zoomOutAction })
        window.viewMenu->addAction(action);
    window.viewMenu->addSeparator();
    window.viewMenu->addAction(window.liveAction);
    window.viewMenu->addAction(window.smoothEdgesAction);
}

} // namespace zentriscal
