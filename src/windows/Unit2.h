#pragma once

#include "application.h"
#include "controls.h"
#include "file_controls.h"
#include "forms.h"

namespace zentriscal {

// The Load/Save window: picks a file, loads it as the source picture or
// saves the kaleidoscope picture to it, and returns to the main window. Its
// lists grow with the window (load_save_layout.h); Esc returns to the main
// window.
class TForm2 : public TForm
{
public:
    explicit TForm2(TApplication* owner);

    TDriveComboBox* DriveComboBox1;
    TDirectoryListBox* DirectoryListBox1;
    TFileListBox* FileListBox1;
    TButton* Button1;
    TButton* Button2;
    TEdit* Edit1;
    TButton* Button3;
    TLabel* Label1;

    void FormClose(TObject* Sender, TCloseAction& Action);
    void Button3Click(TObject* Sender);
    void Button1Click(TObject* Sender);
    void DriveComboBox1Change(TObject* Sender);
    void DirectoryListBox1Change(TObject* Sender);
    void FileListBox1Click(TObject* Sender);
    void FileListBox1DblClick(TObject* Sender);
    void Button2Click(TObject* Sender);
    void FormResize(TObject* Sender);
};

extern TForm2* Form2;

} // namespace zentriscal
