#pragma once

#include <string>
#include <vector>

namespace zentriscal {

// The file system as the Load/Save window browses it.
//
// A "drive" is a mounted file system, named by its mount point ("/",
// "/media/usb"). A drive's current folder is the process's working folder
// when that folder lies on the drive, otherwise the drive's root.
//
// Folders are named by absolute paths without a trailing "/" (the root is
// "/"). Entries whose names begin with "." are hidden, as the file manager
// hides them. A folder that cannot be read makes the move that asked for it
// throw FolderReadError "Cannot open folder <path>: <reason>".

// The mounted file systems that can be browsed, "/" first, then by name.
std::vector<std::string> MountedDrives();
// The drive that holds path: the longest mounted drive that is path or one
// of its parents.
std::string DriveOf(const std::string& path);
// The drive's current folder: the working folder when it lies on drive (no
// other mounted drive inside drive holds it), otherwise drive itself.
std::string DriveCurrentFolder(const std::string& drive);

// An absolute, normalised folder path without a trailing "/".
std::string AbsoluteFolder(const std::string& folder);
// The process's working folder ("/" when it was removed).
std::string WorkingFolder();

// Whether name matches mask: patterns with "*" and "?", several separated
// by ";", matched without regard to case.
bool MatchesMask(const std::string& name, const std::string& mask);

// A folder's visible subfolders and its files that match a mask, each
// sorted by name without regard to case.
struct FolderContent
{
    std::vector<std::string> folders;
    std::vector<std::string> files;
};
// Throws FolderReadError when the folder cannot be read.
FolderContent ReadFolder(const std::string& folder, const std::string& mask);

// The full name of a file in a folder: folder, "/" unless the folder ends
// with one, and the name.
std::string FileInFolder(const std::string& folder, const std::string& name);

} // namespace zentriscal
