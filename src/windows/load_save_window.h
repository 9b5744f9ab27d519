#pragma once

#include "platform/application.h"
#include "platform/controls.h"
#include "platform/file_controls.h"
#include "platform/forms.h"

namespace zentriscal {

// The Load/Save window: picks a file, loads it as the source picture or
// saves the kaleidoscope picture to it, and returns to the main window. Its
// lists grow with the window (load_save_layout.h); Esc returns to the main
// window.
class LoadSaveWindow : public TForm
{
public:
    explicit LoadSaveWindow(TApplication* owner);

    TDriveComboBox* driveBox;
    TDirectoryListBox* folderList;
    TFileListBox* fileList;
    TButton* loadButton;
    TButton* saveButton;
    TEdit* fileNameBox;
    TButton* returnButton;
    TLabel* statusLabel;

    void onClose(TObject* Sender, TCloseAction& Action);
    void onReturnClicked(TObject* Sender);
    void onLoadClicked(TObject* Sender);
    void onDriveChanged(TObject* Sender);
    void onFolderChanged(TObject* Sender);
    void onFileClicked(TObject* Sender);
    void onFileDoubleClicked(TObject* Sender);
    void onSaveClicked(TObject* Sender);
    void onResize(TObject* Sender);
};

extern LoadSaveWindow* loadSaveWindow;

} // namespace zentriscal
