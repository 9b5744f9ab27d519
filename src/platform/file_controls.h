#pragma once

#include "controls.h"

#include <string>
#include <vector>

namespace zentriscal {

// The three controls for picking a file. They know nothing of one another:
// the form links them in its change handlers.
//
// A "drive" is a mounted file system, named by its mount point ("/",
// "/media/usb"). A drive's current folder is the process's working folder
// when that folder lies on the drive, otherwise the drive's root.
//
// Folders are named by absolute paths without a trailing "/" (the root is
// "/"). Entries whose names begin with "." are hidden, as the file manager
// hides them. A folder that cannot be read makes the move that asked for it
// throw FolderReadError "Cannot open folder <path>: <reason>", and the control
// stays where it was.

// A drop-down list of the mounted file systems, the root first. Drive() is
// the mount point chosen. OnChange runs when the user chooses another drive.
class TDriveComboBox : public TControl
{
public:
    explicit TDriveComboBox(TForm* owner);
    std::string Drive() const;
    // Chooses the drive that holds path; raises no OnChange.
    void SetDrive(const std::string& path);
    // The drives offered, top to bottom.
    std::vector<std::string> Drives() const;
    // Reads the mounted file systems again (done each time the list drops
    // down), keeping the drive chosen when it is still mounted.
    void Refresh();

    TNotifyEvent OnChange;

private:
    std::string drive_;
};

// The folder tree from the root down to the current folder, and the
// current folder's subfolders. Opening an entry (double click, Enter) makes
// it the current folder.
class TDirectoryListBox : public TControl
{
public:
    explicit TDirectoryListBox(TForm* owner);
    // The drive that holds the current folder.
    std::string Drive() const;
    // Moves to the given drive's current folder.
    void SetDrive(const std::string& drive);
    std::string Directory() const { return directory_; }
    // Moves to the folder and raises OnChange. Throws FolderReadError when the
    // folder cannot be read; the list then stays where it was. A failure of
    // OnChange leaves the list in the new folder and reaches the caller.
    void SetDirectory(const std::string& directory);
    // The entries shown, top to bottom, as displayed (indented names).
    std::vector<std::string> Entries() const;
    // The folder each entry stands for, top to bottom.
    std::vector<std::string> EntryPaths() const { return paths_; }
    // Opens the entry at index, as a double click does.
    void OpenEntry(int index);
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height);

    TNotifyEvent OnChange;

private:
    void Fill(const std::vector<std::string>& subfolders);
    std::string directory_;
    std::vector<std::string> paths_;
    int itemHeight_ = 16;
};

// The files of one folder that match the mask, sorted by name without
// regard to case. Names longer than the list is wide are never cut: the
// list scrolls sideways. Moving it to a folder makes that folder the process's
// working folder. OnClick runs when the user selects a file (mouse or
// keys); OnDblClick on every double click in the list, after the click
// that selected the file under the pointer.
class TFileListBox : public TControl
{
public:
    explicit TFileListBox(TForm* owner);
    std::string Directory() const { return directory_; }
    // Lists the folder and makes it the working folder. Throws FolderReadError
    // when the folder cannot be read or entered; the list then stays where
    // it was.
    void SetDirectory(const std::string& directory);
    // Moves to the given drive's current folder.
    void SetDrive(const std::string& drive);
    std::string Mask() const { return mask_; }
    // Patterns with "*" and "?", several separated by ";", matched without
    // regard to case. Lists the current folder again.
    void SetMask(const std::string& mask);
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height);
    // Lists the current folder again (after a file was written there),
    // keeping the selected file selected while it is still listed.
    void Update();

    std::vector<std::string> Files() const { return files_; }
    // The selected file's index, or -1 when no file is selected.
    int ItemIndex() const;
    void SetItemIndex(int index);
    // The selected file's full name: folder, "/" unless the folder ends with
    // one, and the name. Empty when no file is selected.
    std::string FileName() const;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

private:
    void Fill(std::vector<std::string> files);
    std::string directory_;
    std::string mask_ = "*";
    std::vector<std::string> files_;
    int itemHeight_ = 13;
};

// The mounted file systems that can be browsed, "/" first, then by name.
std::vector<std::string> MountedDrives();
// The drive that holds path: the longest mounted drive that is path or one
// of its parents.
std::string DriveOf(const std::string& path);
// The drive's current folder: the working folder when it lies on drive (no
// other mounted drive inside drive holds it), otherwise drive itself.
std::string DriveCurrentFolder(const std::string& drive);
// Whether name matches mask (see TFileListBox::SetMask).
bool MatchesMask(const std::string& name, const std::string& mask);

} // namespace zentriscal
