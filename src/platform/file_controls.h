#pragma once

#include "controls.h"

#include <string>
#include <vector>

namespace zentriscal {

// The three controls for picking a file. They know nothing of one another:
// the form links them in its change handlers.

// A drop-down list of the mounted file systems, the root first. Drive() is
// the mount point chosen.
class TDriveComboBox : public TControl
{
public:
    explicit TDriveComboBox(TForm* owner);
    std::string Drive() const;
    // Chooses the mount point that holds path; raises no OnChange.
    void SetDrive(const std::string& path);
    std::vector<std::string> Drives() const;

    TNotifyEvent OnChange;
};

// The folder tree from the root down to the current folder, and the
// current folder's subfolders. Opening an entry makes it the current folder.
class TDirectoryListBox : public TControl
{
public:
    explicit TDirectoryListBox(TForm* owner);
    // The mount point of the current folder.
    std::string Drive() const;
    // Moves to the given drive's current folder: the process's working
    // folder when it lies on that drive, otherwise the drive's root.
    void SetDrive(const std::string& drive);
    std::string Directory() const { return directory_; }
    // Moves to the folder and raises OnChange. Throws EInOutError when the
    // folder cannot be read; the list then stays where it was.
    void SetDirectory(const std::string& directory);
    // The entries shown, top to bottom.
    std::vector<std::string> Entries() const;
    // Opens the entry at index, as a double click does.
    void OpenEntry(int index);
    void SetItemHeight(int height);

    TNotifyEvent OnChange;

private:
    void Fill();
    std::string directory_;
    std::vector<std::string> paths_;
};

// The files of one folder that match the mask, sorted by name. Moving it
// to a folder makes that folder the process's working folder.
class TFileListBox : public TControl
{
public:
    explicit TFileListBox(TForm* owner);
    std::string Directory() const { return directory_; }
    // Throws EInOutError when the folder cannot be read or entered; the
    // list then stays where it was.
    void SetDirectory(const std::string& directory);
    void SetDrive(const std::string& drive);
    std::string Mask() const { return mask_; }
    void SetMask(const std::string& mask);
    void SetItemHeight(int height);

    std::vector<std::string> Files() const { return files_; }
    int ItemIndex() const;
    void SetItemIndex(int index);
    // The selected file's full name: folder, "/" unless the folder ends with
    // one, and the name. Empty when no file is selected.
    std::string FileName() const;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

private:
    void Fill();
    std::string directory_;
    std::string mask_ = "*.*";
    std::vector<std::string> files_;
};

} // namespace zentriscal
