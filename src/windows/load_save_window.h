#pragma once

#include "folder_browsing_widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace zentriscal {

// The Load/Save window: picks a file, loads it as the source picture or
// saves the kaleidoscope picture to it, and returns to the main window.
//
//   drive box
//   folder list | file list        status text
//               |                  Return to Main
//   name box (under both lists)
//   Load (under the folders)   Save (under the files)
//
// The lists take the room the window has beyond its controls' sizes, the
// file list (whose names are the longer) two thirds of the width. Esc and
// the close box return to the main window, as Return to Main does. Every
// handler runs through the program's one door for failures (dispatch.h):
// a failure is shown in the standard display and the window goes on.
class LoadSaveWindow : public QWidget
{
public:
    // Hidden, until the Load/Save command shows it.
    explicit LoadSaveWindow(QWidget* parent = nullptr);

    // Shows the window maximized (however the user left it), in front of
    // the program's other windows and active, with the lists read again and
    // the name box ready for a name.
    void showMaximizedInFront();

    DriveBox* driveBox;
    FolderList* folderList;
    FileList* fileList;
    QPushButton* loadButton;
    QPushButton* saveButton;
    QLineEdit* fileNameBox;
    QPushButton* returnButton;
    QLabel* statusLabel;

    // What the window does when the user acts on it.
    void onLoadClicked();
    void onSaveClicked();
    void onReturnClicked();
    // Another drive chosen in the drive box: both lists move to its current
    // folder.
    void onDriveChanged();
    // A folder opened in the folder list: the file list follows it.
    void openFolder(const std::string& folder);
    // A file chosen in the file list: its full name goes into the name box.
    void onFileClicked();
    // A double click anywhere in the file list: Load.
    void onFileDoubleClicked();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace zentriscal
