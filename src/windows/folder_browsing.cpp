/*
 * Answers which volumes are mounted, which of them holds a path, and what a folder contains.
 * AbsoluteFolder gives paths one spelling, and the drive functions rely on it because IsWithin
 * compares plain text. Mounts are listed afresh at each call, so the only state shared between
 * calls is the process's working folder. When the file system reports an error, ReadFolder throws,
 * while AbsoluteFolder and WorkingFolder fall back to a usable value.
 */
#include "folder_browsing.h"

#include "graphics/exceptions.h"

#include <QRegularExpression>
#include <QStorageInfo>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace zentriscal {

namespace fs = std::filesystem;

namespace {

// Whether path is folder or lies below it.
bool IsWithin(const std::string& path, const std::string& folder)
{
    // The root already ends in "/", so the general test below would look for a second one and
    // fail.
    if (folder == "/")
        return !path.empty() && path.front() == '/';
    // The character after the prefix must be "/", or "/media/usb2" would count as lying in
    // "/media/usb".
    return path == folder
        || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0
            && path[folder.size()] == '/');
}

// By name without regard to case; names that differ only in case by their
// bytes, so that the order is always the same.
bool ByName(const std::string& a, const std::string& b)
{
    // The unsigned parameters matter: std::tolower must not be given the negative values that a
    // plain char can hold for non-ASCII bytes.
    const auto lowerLess
        = [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); };
    const bool less
        = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), lowerLess);
    const bool greater
        = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), lowerLess);
    // Neither less nor greater means equal but for case; then "Readme" comes before "readme", as R
    // is 82 and r is 114.
    return less || (!greater && a < b);
}

// A mask's patterns, made once for a whole folder; matched without regard
// to case, as the file manager's filters are.
std::vector<QRegularExpression> MaskPatterns(const std::string& mask)
{
    std::vector<QRegularExpression> patterns;
    // Empty parts are skipped, so "*.png;;*.jpg" makes two patterns. The conversion anchors each
    // one to the whole name: "*.png" does not match "a.png.bak".
    for (const QString& pattern : QString::fromStdString(mask).split(';', Qt::SkipEmptyParts))
        patterns.emplace_back(QRegularExpression::wildcardToRegularExpression(pattern),
            QRegularExpression::CaseInsensitiveOption);
    return patterns;
}

bool MatchesAny(const std::vector<QRegularExpression>& patterns, const std::string& name)
{
    const QString text = QString::fromStdString(name);
    // With no patterns this is false, so an empty mask matches no file.
    return std::any_of(patterns.begin(), patterns.end(),
        [&](const QRegularExpression& pattern) { return pattern.match(text).hasMatch(); });
}

} // namespace

// Works on the text alone, so the folder need not exist and links stay unresolved:
// "/media/usb/../disk/" becomes "/media/disk". The loop stops at one character to keep the root's
// "/".
std::string AbsoluteFolder(const std::string& folder)
{
    std::error_code error;
    fs::path path = fs::absolute(fs::path(folder), error);
    if (error)
        path = fs::path(folder);
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::string WorkingFolder()
{
    std::error_code error;
    const fs::path working = fs::current_path(error);
    // A working folder that was removed has no name any more.
    return error ? std::string("/") : AbsoluteFolder(working.string());
}

bool MatchesMask(const std::string& name, const std::string& mask)
{
    return MatchesAny(MaskPatterns(mask), name);
}

std::vector<std::string> MountedDrives()
{
    std::vector<std::string> drives { "/" };
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // Volumes that are not ready (an empty drive, a lost network share)
        // cannot be browsed; files mounted over files are no drives.
        if (!volume.isValid() || !volume.isReady())
            continue;
        const std::string root = AbsoluteFolder(volume.rootPath().toStdString());
        std::error_code error;
        if (fs::is_directory(fs::path(root), error))
            drives.push_back(root);
    }
    // Starting at begin() + 1 keeps the "/" put in above at the front. Sorting comes before
    // unique, which drops only neighbouring duplicates; the last step removes the root that the
    // volume list reported itself.
    std::sort(drives.begin() + 1, drives.end());
    drives.erase(std::unique(drives.begin() + 1, drives.end()), drives.end());
    drives.erase(std::remove(drives.begin() + 1, drives.end(), "/"), drives.end());
    return drives;
}

std::string DriveOf(const std::string& path)
{
    const std::string folder = AbsoluteFolder(path);
    std::string best = "/";
    // Mounts nest, so the longest match wins: "/media/usb/pics" lies in both "/" and "/media/usb",
    // and the answer is "/media/usb".
    for (const std::string& drive : MountedDrives())
        if (drive.size() > best.size() && IsWithin(folder, drive))
            best = drive;
    return best;
}

std::string DriveCurrentFolder(const std::string& drive)
{
    std::string root = AbsoluteFolder(drive);
    std::string working = WorkingFolder();
    // Being within root is not enough. For drive "/" and working folder "/media/usb/pics", this
    // test passes, but the loop below finds the mount "/media/usb" and the answer is "/".
    if (!IsWithin(working, root))
        return root;
    // A drive mounted inside this one holds its own folders.
    for (const std::string& other : MountedDrives())
        if (other.size() > root.size() && IsWithin(other, root) && IsWithin(working, other))
            return root;
    return working;
}

FolderContent ReadFolder(const std::string& folder, const std::string& mask)
{
    const std::vector<QRegularExpression> patterns = MaskPatterns(mask);
    FolderContent content;
    std::error_code error;
    fs::directory_iterator entry(fs::path(folder), error);
    // An error from opening the folder or from stepping on ends the loop and is thrown below, so a
    // half-read folder is not returned as if complete.
    for (const fs::directory_iterator end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.empty() || name.front() == '.')
            continue;
        // Kept apart from error, so an entry whose kind cannot be told, such as a dangling link,
        // is left out without failing the whole folder. Links are followed, and the mask applies
        // to files only.
        std::error_code kindError;
        if (entry->is_directory(kindError))
            content.folders.push_back(name);
        else if (entry->is_regular_file(kindError) && MatchesAny(patterns, name))
            content.files.push_back(name);
    }
    if (error)
        throw FolderReadError("Cannot open folder " + folder + ": " + error.message());
    std::sort(content.folders.begin(), content.folders.end(), ByName);
    std::sort(content.files.begin(), content.files.end(), ByName);
    return content;
}

std::string FileInFolder(const std::string& folder, const std::string& name)
{
    // An empty folder is treated as the root: the name "a.png" gives "/a.png".
    std::string fullName = folder;
    if (fullName.empty() || fullName.back() != '/')
        fullName += '/';
    return fullName + name;
}

} // namespace zentriscal
