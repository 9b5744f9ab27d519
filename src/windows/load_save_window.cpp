#include "load_save_window.h"

#include "event_binding.h"
#include "graphics/exceptions.h"
#include "graphics/picture_formats.h"
#include "load_save_layout.h"
#include "main_window.h"
#include "main_window_icon.h"
#include "picture_file_jobs.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace zentriscal {

LoadSaveWindow* loadSaveWindow = nullptr;

namespace {

// Whether the name is that of something a save would replace: anything in
// the file system but a folder (the name of a folder cannot be saved to).
bool IsExistingFile(const std::string& fileName)
{
    std::error_code error;
    const auto status = std::filesystem::status(fileName, error);
    return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

} // namespace

// The Load/Save window's form description.
LoadSaveWindow::LoadSaveWindow(TApplication* owner)
    : TForm(owner)
{
    Name = "Form2";
    SetCaption("Load/Save");
    SetBounds(185, 135, 435, 345);
    SetWindowState(wsMaximized);
    SetIcon16(kMainWindowIcon);
    SetFont("MS Sans Serif", -11);

    driveBox = new TDriveComboBox(this);
    driveBox->Name = "DriveComboBox1";
    driveBox->SetBounds(24, 16, 89, 19);
    folderList = new TDirectoryListBox(this);
    folderList->Name = "DirectoryListBox1";
    folderList->SetBounds(24, 48, 113, 153);
    folderList->SetItemHeight(16);
    fileList = new TFileListBox(this);
    fileList->Name = "FileListBox1";
    fileList->SetBounds(160, 48, 113, 153);
    fileList->SetItemHeight(13);
    fileList->SetMask(ReadablePictureMask());
    loadButton = new TButton(this);
    loadButton->Name = "Button1";
    loadButton->SetBounds(40, 280, 97, 49);
    loadButton->SetCaption("Load");
    saveButton = new TButton(this);
    saveButton->Name = "Button2";
    saveButton->SetBounds(168, 280, 97, 49);
    saveButton->SetCaption("Save");
    fileNameBox = new TEdit(this);
    fileNameBox->Name = "Edit1";
    fileNameBox->SetBounds(24, 224, 225, 21);
    fileNameBox->SetText("");
    returnButton = new TButton(this);
    returnButton->Name = "Button3";
    returnButton->SetBounds(312, 112, 81, 57);
    returnButton->SetCaption("Return to Main");
    returnButton->SetCancel(true);
    statusLabel = new TLabel(this);
    statusLabel->Name = "Label1";
    statusLabel->SetBounds(312, 56, 17, 13);
    statusLabel->SetCaption("Idle");

    OnClose = Bind(this, &LoadSaveWindow::onClose);
    OnResize = Bind(this, &LoadSaveWindow::onResize);
    driveBox->OnChange = Bind(this, &LoadSaveWindow::onDriveChanged);
    folderList->OnChange = Bind(this, &LoadSaveWindow::onFolderChanged);
    fileList->OnClick = Bind(this, &LoadSaveWindow::onFileClicked);
    fileList->OnDblClick = Bind(this, &LoadSaveWindow::onFileDoubleClicked);
    loadButton->OnClick = Bind(this, &LoadSaveWindow::onLoadClicked);
    saveButton->OnClick = Bind(this, &LoadSaveWindow::onSaveClicked);
    returnButton->OnClick = Bind(this, &LoadSaveWindow::onReturnClicked);
}

void LoadSaveWindow::onClose(TObject*, TCloseAction&)
{
    shared.mainWindow->Show();
    loadSaveWindow->Hide();
}

void LoadSaveWindow::onReturnClicked(TObject*)
{
    shared.mainWindow->Show();
    loadSaveWindow->Hide();
}

void LoadSaveWindow::onLoadClicked(TObject*)
{
    statusLabel->SetCaption("Working!!");
    LoadSourcePicture(fileNameBox->Text(), [this] { statusLabel->SetCaption("Idle!!"); });
}

void LoadSaveWindow::onSaveClicked(TObject*)
{
    // A file is replaced only when the user says so; No leaves everything,
    // the status text included, as it was.
    const std::string fileName = fileNameBox->Text();
    if (shared.mainWindow->kaleidoscopeImage->Picture().Bitmap() && IsExistingFile(fileName)
        && !Application->AskYesNo("Replace " + fileName + "?"))
        return;
    statusLabel->SetCaption("Working!!");
    SaveKaleidoscopePicture(fileName, [this] {
        // The new file shows in the list when it was written to its folder.
        fileList->Update();
        statusLabel->SetCaption("Idle!!");
    });
}

void LoadSaveWindow::onResize(TObject*)
{
    const LoadSaveLayout layout = LoadSaveLayoutFor(ClientWidth(), ClientHeight());
    const auto place = [](TControl* control, const PixelRect& bounds) {
        control->SetBounds(
            bounds.Left, bounds.Top, bounds.Right - bounds.Left, bounds.Bottom - bounds.Top);
    };
    place(driveBox, layout.drive);
    place(folderList, layout.folders);
    place(fileList, layout.files);
    place(fileNameBox, layout.name);
    place(loadButton, layout.load);
    place(saveButton, layout.save);
    place(returnButton, layout.back);
    statusLabel->SetBounds(
        layout.statusLeft, layout.statusTop, statusLabel->Width(), statusLabel->Height());
}

void LoadSaveWindow::onDriveChanged(TObject*)
{
    folderList->SetDrive(driveBox->Drive());
    fileList->SetDrive(driveBox->Drive());
    fileList->SetDirectory(folderList->Directory());
}

void LoadSaveWindow::onFolderChanged(TObject*)
{
    fileList->SetDirectory(folderList->Directory());
}

void LoadSaveWindow::onFileClicked(TObject*)
{
    fileNameBox->SetText(fileList->FileName());
}

void LoadSaveWindow::onFileDoubleClicked(TObject*)
{
    loadButton->Click();
}

} // namespace zentriscal
