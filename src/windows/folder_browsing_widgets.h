#pragma once

#include <QComboBox>
#include <QListWidget>

#include <string>
#include <vector>

namespace zentriscal {

// The three controls of the Load/Save window that pick a file (see
// folder_browsing.h for drives, folders and masks). They know nothing of one
// another: the window links them when the user acts on one.

// A drop-down list of the mounted file systems, the root first, read again
// each time it drops down. The window hears of a choice through activated()
// and takes it with choose().
class DriveBox : public QComboBox
{
public:
    explicit DriveBox(QWidget* parent = nullptr);

    // The drive chosen last (by the user or by setDriveOf).
    const std::string& drive() const { return drive_; }
    // Takes the drive at index as chosen; returns whether it is another
    // drive than the one chosen before.
    bool choose(int index);
    // Chooses the drive that holds path.
    void setDriveOf(const std::string& path);
    // The drives offered, top to bottom.
    std::vector<std::string> drives() const;
    // Reads the mounted file systems again, keeping the drive chosen shown
    // while it is still mounted.
    void refresh();

    void showPopup() override;

private:
    std::string drive_;
};

// The folder tree from the root down to the current folder, each folder
// one step further in than its parent, the current one selected; then the
// current folder's subfolders. The window hears of an entry opened (double
// click, Enter) through itemActivated().
class FolderList : public QListWidget
{
public:
    // Starts at the working folder.
    explicit FolderList(QWidget* parent = nullptr);

    const std::string& folder() const { return folder_; }
    // Moves to the folder. Throws FolderReadError when it cannot be read;
    // the list then stays where it was.
    void setFolder(const std::string& folder);
    // Reads the current folder's subfolders again; a folder that can no
    // longer be read shows its path and no subfolders.
    void reread();
    // The drive that holds the current folder.
    std::string drive() const;
    // The folder each entry stands for, top to bottom.
    const std::vector<std::string>& entryPaths() const { return paths_; }
    // The entries as shown, top to bottom (indented names).
    std::vector<std::string> entries() const;

private:
    void fill(const std::vector<std::string>& subfolders);

    std::string folder_;
    std::vector<std::string> paths_;
};

// The files of one folder that match the mask, sorted by name without
// regard to case. Long names are never cut: the list scrolls sideways.
// Moving it to a folder makes that folder the process's working folder, so
// that a bare file name refers to the folder the list shows. A press below
// the last file changes nothing. A file chosen with the keys counts as
// clicked (itemClicked), as a file chosen with the mouse does.
class FileList : public QListWidget
{
public:
    // Starts at the working folder, listing every file.
    explicit FileList(QWidget* parent = nullptr);

    const std::string& folder() const { return folder_; }
    // Lists the folder and makes it the working folder. Throws
    // FolderReadError when it cannot be read or entered; the list then stays
    // where it was.
    void setFolder(const std::string& folder);
    const std::string& mask() const { return mask_; }
    // Lists the current folder again with the new mask.
    void setMask(const std::string& mask);
    // Lists the current folder again (after a file was written there),
    // keeping the selected file selected while it is still listed.
    void reread();

    const std::vector<std::string>& fileNames() const { return files_; }
    // The selected file's full name, or "" when no file is selected.
    std::string selectedFileName() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fill(std::vector<std::string> files);

    std::string folder_;
    std::string mask_ = "*";
    std::vector<std::string> files_;
};

} // namespace zentriscal
