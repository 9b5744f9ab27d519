#pragma once

#include <span>

class QAction;

namespace zentriscal {

class MainWindow;

// One command of the main window, declared once: where the window keeps its
// action, the name automation finds it by, what the menu shows, the keys
// that choose it, and what it does. The menus, the key lists of the README
// and of Help follow this table (a test holds them to it).
struct MainCommand
{
    QAction* MainWindow::*action;
    const char* objectName;
    const char* caption;
    // The key the menu shows beside the caption, as Qt's portable text
    // ("Ctrl+O", "F5", "["); empty for none.
    const char* key;
    // A second key that chooses the command without being shown; empty for
    // none.
    const char* otherKey;
    // Whether the menu shows a check mark beside the caption. Choosing the
    // command turns over the setting it shows, and the window keeps the mark
    // in step with the setting (a mark turned by the menu alone is put back).
    bool checkable;
    void (*run)(MainWindow& window);
};

// Every command with a caption of its own, in no particular order. The
// facet counts and the recent files are made from their lists instead.
std::span<const MainCommand> MainCommands();

// Makes the window's actions from MainCommands(), the facet counts' and the
// recent files' actions, and the menu bar that holds them all. Every
// command runs from the message loop once its menu has closed, through the
// window's one door for handlers.
void BuildMainMenus(MainWindow& window);

} // namespace zentriscal
