/*
 * Lets the user choose a file name and load or save a picture under it. The drive list feeds the
 * folder list, the folder list feeds the file list, and a click there puts the name into Edit1.
 * Load and Save both read Edit1, so a typed name works just as well as a chosen one. Loading is
 * handed to LoadSourcePicture, which also switches back to the main window, while saving writes
 * the main window's Image2 and stays here.
 */
#include "Unit2.h"

#include "Unit1.h"
#include "event_binding.h"
#include "exceptions.h"
#include "load_save_layout.h"
#include "main_window_icon.h"
#include "picture_formats.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace zentriscal {

// Null until the window is created; the handlers below and LoadSourcePicture use it without a
// check.
TForm2* Form2 = nullptr;

namespace {

// Whether the name is that of something a save would replace: anything in
// the file system but a folder (the name of a folder cannot be saved to).
bool IsExistingFile(const std::string& fileName)
{
    // The overload with an error code keeps a bad path from throwing. A name that is empty or not
    // found gives a status for which exists is false, so no question is asked and the save itself
    // reports any trouble.
    std::error_code error;
    const auto status = std::filesystem::status(fileName, error);
    return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

} // namespace

// The Load/Save window's form description.
TForm2::TForm2(TApplication* owner)
    : TForm(owner)
{
    Name = "Form2";
    SetCaption("Load/Save");
    SetBounds(185, 135, 435, 345);
    SetWindowState(wsMaximized);
    SetIcon16(kMainWindowIcon);
    SetFont("MS Sans Serif", -11);

    DriveComboBox1 = new TDriveComboBox(this);
    DriveComboBox1->Name = "DriveComboBox1";
    DriveComboBox1->SetBounds(24, 16, 89, 19);
    DirectoryListBox1 = new TDirectoryListBox(this);
    DirectoryListBox1->Name = "DirectoryListBox1";
    DirectoryListBox1->SetBounds(24, 48, 113, 153);
    DirectoryListBox1->SetItemHeight(16);
    FileListBox1 = new TFileListBox(this);
    FileListBox1->Name = "FileListBox1";
    FileListBox1->SetBounds(160, 48, 113, 153);
    FileListBox1->SetItemHeight(13);
    // The list offers just the files that match the mask of readable formats; a name typed into
    // Edit1 is not filtered by it.
    FileListBox1->SetMask(ReadablePictureMask());
    Button1 = new TButton(this);
    Button1->Name = "Button1";
    Button1->SetBounds(40, 280, 97, 49);
    Button1->SetCaption("Load");
    Button2 = new TButton(this);
    Button2->Name = "Button2";
    Button2->SetBounds(168, 280, 97, 49);
    Button2->SetCaption("Save");
    Edit1 = new TEdit(this);
    Edit1->Name = "Edit1";
    Edit1->SetBounds(24, 224, 225, 21);
    Edit1->SetText("");
    Button3 = new TButton(this);
    Button3->Name = "Button3";
    Button3->SetBounds(312, 112, 81, 57);
    Button3->SetCaption("Return to Main");
    // Makes Esc work as a click on this button.
    Button3->SetCancel(true);
    Label1 = new TLabel(this);
    Label1->Name = "Label1";
    Label1->SetBounds(312, 56, 17, 13);
    Label1->SetCaption("Idle");

    OnClose = Bind(this, &TForm2::FormClose);
    OnResize = Bind(this, &TForm2::FormResize);
    DriveComboBox1->OnChange = Bind(this, &TForm2::DriveComboBox1Change);
    DirectoryListBox1->OnChange = Bind(this, &TForm2::DirectoryListBox1Change);
    FileListBox1->OnClick = Bind(this, &TForm2::FileListBox1Click);
    FileListBox1->OnDblClick = Bind(this, &TForm2::FileListBox1DblClick);
    Button1->OnClick = Bind(this, &TForm2::Button1Click);
    Button2->OnClick = Bind(this, &TForm2::Button2Click);
    Button3->OnClick = Bind(this, &TForm2::Button3Click);
}

// Closing does the same as Return to Main. The main window is shown first, and its FormShow
// restarts the wedge timer.
void TForm2::FormClose(TObject*, TCloseAction&)
{
    shared.Form1->Show();
    Form2->Hide();
}

void TForm2::Button3Click(TObject*)
{
    shared.Form1->Show();
    Form2->Hide();
}

void TForm2::Button1Click(TObject*)
{
    Label1->SetCaption("Working!!");
    // Handles waiting messages so that the new caption can be painted before the load keeps the
    // window busy.
    Application->ProcessMessages();
    LoadSourcePicture(Edit1->Text());
    // Reached only after a successful load, when this window is already hidden, so the text is
    // seen the next time it opens.
    Label1->SetCaption("Idle!!");
}

void TForm2::Button2Click(TObject*)
{
    // A file is replaced only when the user says so; No leaves everything,
    // the status text included, as it was.
    const std::string fileName = Edit1->Text();
    // The order of the tests matters: without a kaleidoscope picture the question is skipped, and
    // the exception below is raised instead of asking about a file that would not be written.
    if (shared.Form1->Image2->Picture().Graphic() && IsExistingFile(fileName)
        && !Application->AskYesNo("Replace " + fileName + "?"))
        return;
    Label1->SetCaption("Working!!");
    Application->ProcessMessages();
    // Saving nothing must not look like a saved file.
    if (!shared.Form1->Image2->Picture().Graphic())
        throw EInvalidOperation("There is no kaleidoscope picture to save");
    shared.Form1->Image2->Picture().SaveToFile(Edit1->Text());
    // The new file shows in the list when it was written to its folder.
    FileListBox1->Update();
    Label1->SetCaption("Idle!!");
}

void TForm2::FormResize(TObject*)
{
    const LoadSaveLayout layout = LoadSaveLayoutFor(ClientWidth(), ClientHeight());
    // The layout gives edges while SetBounds wants a size: a left edge of 24 and a right edge of
    // 137 become a width of 113.
    const auto place = [](TControl* control, const TRect& bounds) {
        control->SetBounds(
            bounds.Left, bounds.Top, bounds.Right - bounds.Left, bounds.Bottom - bounds.Top);
    };
    place(DriveComboBox1, layout.drive);
    place(DirectoryListBox1, layout.folders);
    place(FileListBox1, layout.files);
    place(Edit1, layout.name);
    place(Button1, layout.load);
    place(Button2, layout.save);
    place(Button3, layout.back);
    // Only the position comes from the layout; the label keeps its own width and height.
    Label1->SetBounds(layout.statusLeft, layout.statusTop, Label1->Width(), Label1->Height());
}

void TForm2::DriveComboBox1Change(TObject*)
{
    // The folder list must change drive first, because the last line reads from it the folder that
    // the file list is to show.
    DirectoryListBox1->SetDrive(DriveComboBox1->Drive());
    FileListBox1->SetDrive(DriveComboBox1->Drive());
    FileListBox1->SetDirectory(DirectoryListBox1->Directory());
}

void TForm2::DirectoryListBox1Change(TObject*)
{
    FileListBox1->SetDirectory(DirectoryListBox1->Directory());
}

void TForm2::FileListBox1Click(TObject*)
{
    // Replaces whatever was typed before with the file just clicked.
    Edit1->SetText(FileListBox1->FileName());
}

void TForm2::FileListBox1DblClick(TObject*)
{
    // Goes through the Load button, so it loads the name in Edit1 and relies on the first click
    // having put it there.
    Button1->Click();
}

} // namespace zentriscal
