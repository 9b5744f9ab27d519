/*
 * Lists mounted drives, folders and files for three picker controls, each a TControl around a Qt
 * widget that it casts back from Widget(). A move to a folder goes through AbsoluteFolder, then
 * ReadFolder, and only then stores the path and calls Fill, so a failed read throws while the
 * control still holds its old folder and rows. Rows run parallel to paths_ in the folder tree and
 * to files_ in the file list, so a row number indexes both. The process's working folder is shared
 * state: the file list sets it with chdir, while DriveCurrentFolder and the constructors read it.
 */
#include "file_controls.h"

#include "dispatch.h"
#include "forms.h"
#include "graphics/exceptions.h"

#include <QComboBox>
#include <QIcon>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace zentriscal {

namespace fs = std::filesystem;

namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// An absolute, normalised folder path without a trailing "/" (the root
// stays "/").
std::string AbsoluteFolder(const std::string& folder)
{
    // A relative folder is resolved against the working folder. Normalising works on the text
    // alone, without following links: "/media/usb/../cd/" becomes "/media/cd/", and the loop below
    // then takes off the last slash.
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

// Whether path is folder or lies below it.
bool IsWithin(const std::string& path, const std::string& folder)
{
    // The root needs its own test: it already ends in the slash that the test below looks for
    // after the prefix.
    if (folder == "/")
        return !path.empty() && path.front() == '/';
    // The character after the prefix must be a slash, otherwise "/media/usb2" would count as lying
    // within "/media/usb".
    return path == folder
        || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0
            && path[folder.size()] == '/');
}

[[noreturn]] void CannotOpenFolder(const std::string& folder, const std::string& reason)
{
    throw FolderReadError("Cannot open folder " + folder + ": " + reason);
}

struct FolderContent
{
    std::vector<std::string> folders;
    std::vector<std::string> files;
};

// Orders names without regard to case and breaks ties by their bytes, so that two names differing
// only in case keep a fixed order. For "a.txt" and "A.txt" both less and greater are false, and a
// < b puts "A.txt" first.
bool ByName(const std::string& a, const std::string& b)
{
    // Bytes go in as unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    const auto lower = [](unsigned char c) { return std::tolower(c); };
    const bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
        [&](unsigned char x, unsigned char y) { return lower(x) < lower(y); });
    const bool greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
        [&](unsigned char x, unsigned char y) { return lower(x) < lower(y); });
    return less || (!greater && a < b);
}

// Reads the visible subfolders of folder and its files that match mask,
// each sorted by name. Throws when the folder cannot be read.
FolderContent ReadFolder(const std::string& folder, const std::string& mask)
{
    FolderContent content;
    std::error_code error;
    fs::directory_iterator entry(fs::path(folder), error);
    // One error variable serves both the opening and each step. A failure at either ends the loop
    // and is reported below it, so a listing cut short is thrown away rather than shown as
    // complete.
    for (const fs::directory_iterator end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.empty() || name.front() == '.')
            continue;
        // Kept apart from error: an entry whose kind cannot be found out, such as a link to
        // nothing, is left out and the reading goes on. Both tests follow links, so a link to a
        // folder is listed as a folder.
        std::error_code kindError;
        if (entry->is_directory(kindError))
            content.folders.push_back(name);
        else if (entry->is_regular_file(kindError) && MatchesMask(name, mask))
            content.files.push_back(name);
    }
    if (error)
        CannotOpenFolder(folder, error.message());
    std::sort(content.folders.begin(), content.folders.end(), ByName);
    std::sort(content.files.begin(), content.files.end(), ByName);
    return content;
}

// Whether name matches one pattern of "*" and "?", without regard to case.
bool MatchesPattern(const char* name, const char* pattern)
{
    // Backtracking over the last "*" is enough for these patterns.
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name) {
        const auto n = static_cast<unsigned char>(*name);
        const auto p = static_cast<unsigned char>(*pattern);
        if (p == '*') {
            starPattern = ++pattern;
            starName = name;
        } else if (p != '\0' && (p == '?' || std::tolower(p) == std::tolower(n))) {
            ++pattern;
            ++name;
        } else if (starPattern) {
            pattern = starPattern;
            name = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up, so what remains of the pattern must be able to match nothing: "a*"
    // matches "a", but "a?" does not.
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// A list row as high as the form asks, but never lower than its text.
class RowHeightDelegate : public QStyledItemDelegate
{
public:
    explicit RowHeightDelegate(QObject* parent)
        : QStyledItemDelegate(parent)
    { }
    int height = 13;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(height, option.fontMetrics.height()));
        return size;
    }
};

// The cast relies on ConfigureList having installed a RowHeightDelegate on this list before.
// Setting the height does not tell the view anything, so the layout is redone by hand.
void SetRowHeight(QListWidget* list, int height)
{
    auto* delegate = static_cast<RowHeightDelegate*>(list->itemDelegate());
    delegate->height = height;
    list->doItemsLayout();
}

void ConfigureList(QListWidget* list)
{
    // A view does not own its delegate, so the list is given as the parent that deletes it.
    list->setItemDelegate(new RowHeightDelegate(list));
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Long names are shown whole: the list scrolls sideways.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setTextElideMode(Qt::ElideNone);
}

// The drive box drops down a freshly read list of drives.
class DriveBox : public QComboBox
{
public:
    explicit DriveBox(TDriveComboBox* owner)
        : owner_(owner)
    { }

    void showPopup() override
    {
        // The list must be renewed before the base class opens the popup, which shows the items
        // present at that moment.
        owner_->Refresh();
        QComboBox::showPopup();
    }

private:
    TDriveComboBox* owner_;
};

// The file list: a click on a file selects it and raises OnClick, a
// press below the last file changes nothing, and every double click
// raises OnDblClick once the file under the pointer is selected.
class FileList : public QListWidget
{
public:
    explicit FileList(TFileListBox* owner)
        : owner_(owner)
    {
        ConfigureList(this);
        connect(this, &QListWidget::itemClicked,
            [this](QListWidgetItem*) { Fire(owner_->OnClick, owner_); });
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // The press ends here: the base class, which handles selection, never sees it, and
        // accepting it keeps it from going on to the parent widget.
        if (!indexAt(event->position().toPoint()).isValid()) {
            event->accept();
            return;
        }
        QListWidget::mousePressEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // The base class goes first so that the selection is up to date when the handler asks for
        // FileName(). No row is checked here, so after a double click below the last file with
        // nothing selected the handler gets an empty name.
        QListWidget::mouseDoubleClickEvent(event);
        if (event->button() == Qt::LeftButton)
            Fire(owner_->OnDblClick, owner_);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // Keys raise OnClick only when they change the selected row: pressing Up on the first file
        // leaves the index at 0 and raises nothing.
        const int before = owner_->ItemIndex();
        QListWidget::keyPressEvent(event);
        if (owner_->ItemIndex() != before)
            Fire(owner_->OnClick, owner_);
    }

private:
    TFileListBox* owner_;
};

} // namespace

// Tries the patterns between semicolons one by one until one matches. For "*.bmp;*.gif" the first
// runs from 0 to 5, the second from 6 to 11, and start = 12 then passes the size of 11 and ends
// the loop. Empty patterns, as after a trailing ";", match nothing.
bool MatchesMask(const std::string& name, const std::string& mask)
{
    std::size_t start = 0;
    while (start <= mask.size()) {
        std::size_t end = mask.find(';', start);
        if (end == std::string::npos)
            end = mask.size();
        const std::string pattern = mask.substr(start, end - start);
        if (!pattern.empty() && MatchesPattern(name.c_str(), pattern.c_str()))
            return true;
        start = end + 1;
    }
    return false;
}

std::vector<std::string> MountedDrives()
{
    // The root is put in unconditionally, so the result is never empty; the drive box and DriveOf
    // count on that.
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
    // The first place stays out of the sorting, and sorting must precede unique, which only joins
    // neighbours. From "/", "/media/usb", "/", "/media/usb" the sort gives "/", "/", "/media/usb",
    // "/media/usb", unique drops the second "/media/usb", and remove drops the second "/".
    std::sort(drives.begin() + 1, drives.end());
    drives.erase(std::unique(drives.begin() + 1, drives.end()), drives.end());
    drives.erase(std::remove(drives.begin() + 1, drives.end(), "/"), drives.end());
    return drives;
}

std::string DriveOf(const std::string& path)
{
    const std::string folder = AbsoluteFolder(path);
    // Starting from the root gives a path on no other drive to "/". With "/", "/media" and
    // "/media/usb" mounted, "/media/usb/photos" lies within all three and the longest wins. The
    // mounts are read anew at each call.
    std::string best = "/";
    for (const std::string& drive : MountedDrives())
        if (drive.size() > best.size() && IsWithin(folder, drive))
            best = drive;
    return best;
}

// Being below the drive's root is not enough. With the working folder "/media/usb/photos" and a
// drive mounted at "/media/usb", asking for "/" returns "/", while asking for "/media/usb" returns
// the working folder.
std::string DriveCurrentFolder(const std::string& drive)
{
    std::string root = AbsoluteFolder(drive);
    std::string working = WorkingFolder();
    if (!IsWithin(working, root))
        return root;
    // A drive mounted inside this one holds its own folders.
    for (const std::string& other : MountedDrives())
        if (other.size() > root.size() && IsWithin(other, root) && IsWithin(working, other))
            return root;
    return working;
}

TDriveComboBox::TDriveComboBox(TForm* owner)
    : TControl(owner, new DriveBox(this))
{
    // The box is filled while drive_ is still empty, which shows the root for a moment; SetDrive
    // then picks the real drive from the items.
    Refresh();
    SetDrive(WorkingFolder());
    auto* box = static_cast<QComboBox*>(Widget());
    // Qt emits activated only for a choice made by the user, so the index changes made in Refresh
    // and SetDrive do not reach OnChange.
    QObject::connect(box, &QComboBox::activated, [this, box](int) {
        const std::string chosen = box->currentText().toStdString();
        // Compared with drive_, not with the row shown before. When the chosen drive has gone and
        // the box shows the root in its place, picking the root still counts as a change.
        if (chosen == drive_)
            return;
        drive_ = chosen;
        Fire(OnChange, this);
    });
}

void TDriveComboBox::Refresh()
{
    auto* box = static_cast<QComboBox*>(Widget());
    // Clearing and refilling changes the current index several times; listeners are spared these
    // passing states. drive_ itself is left alone, so a drive that is mounted again is shown again
    // by the next call.
    const QSignalBlocker quiet(box);
    box->clear();
    for (const std::string& drive : MountedDrives())
        box->addItem(Q(drive));
    int index = box->findText(Q(drive_));
    if (index < 0) {
        // The drive chosen is gone: the box shows the root until the user
        // chooses again.
        index = 0;
    }
    box->setCurrentIndex(index);
}

// Answers from the box, that is, as the mounts were at the last Refresh.
std::vector<std::string> TDriveComboBox::Drives() const
{
    std::vector<std::string> drives;
    const auto* box = static_cast<const QComboBox*>(Widget());
    drives.reserve(static_cast<std::size_t>(box->count()));
    for (int i = 0; i < box->count(); ++i)
        drives.push_back(box->itemText(i).toStdString());
    return drives;
}

std::string TDriveComboBox::Drive() const
{
    return drive_;
}

void TDriveComboBox::SetDrive(const std::string& path)
{
    auto* box = static_cast<QComboBox*>(Widget());
    drive_ = DriveOf(path);
    // DriveOf has just read the mounts, while the box may hold an older list without this drive.
    // Should the drive vanish even between the two reads, row 0, the root, is shown.
    if (box->findText(Q(drive_)) < 0)
        Refresh();
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(std::max(0, box->findText(Q(drive_))));
}

// ---------------------------------------------------------------------------

TDirectoryListBox::TDirectoryListBox(TForm* owner)
    : TControl(owner, new QListWidget())
{
    auto* list = static_cast<QListWidget*>(Widget());
    // Must come before SetItemHeight, which casts the list's delegate to the one installed here.
    ConfigureList(list);
    SetItemHeight(itemHeight_);
    directory_ = WorkingFolder();
    // A start folder that cannot be read shows its path and no subfolders.
    FolderContent content;
    try {
        content = ReadFolder(directory_, "");
    } catch (const FolderReadError&) { }
    Fill(content.folders);
    QObject::connect(list, &QListWidget::itemActivated, [this, list](QListWidgetItem* item) {
        // The row is taken before the move, because Fill clears the list and thereby deletes item.
        const int index = list->row(item);
        Dispatch([&] { OpenEntry(index); });
    });
}

std::string TDirectoryListBox::Drive() const
{
    return DriveOf(directory_);
}

void TDirectoryListBox::SetDrive(const std::string& drive)
{
    SetDirectory(DriveCurrentFolder(drive));
}

void TDirectoryListBox::SetDirectory(const std::string& directory)
{
    const std::string folder = AbsoluteFolder(directory);
    const FolderContent content = ReadFolder(folder, "");
    directory_ = folder;
    Fill(content.folders);
    // Called straight, not dispatched: a failure of the handler reaches
    // whoever moved the list (the user's double click, or a drive change
    // that must then stop) and is shown once.
    if (OnChange)
        OnChange(this);
}

std::vector<std::string> TDirectoryListBox::Entries() const
{
    std::vector<std::string> entries;
    const auto* list = static_cast<const QListWidget*>(Widget());
    entries.reserve(static_cast<std::size_t>(list->count()));
    for (int i = 0; i < list->count(); ++i)
        entries.push_back(list->item(i)->text().toStdString());
    return entries;
}

// An index outside the list is ignored. Opening the row of the current folder is a full move too:
// the folder is read again and OnChange runs.
void TDirectoryListBox::OpenEntry(int index)
{
    if (index < 0 || index >= static_cast<int>(paths_.size()))
        return;
    // Copied: the move refills paths_.
    const std::string folder = paths_[static_cast<std::size_t>(index)];
    SetDirectory(folder);
}

void TDirectoryListBox::SetItemHeight(int height)
{
    // Keeps the height asked for; rows may come out higher when the font needs it.
    itemHeight_ = height;
    SetRowHeight(static_cast<QListWidget*>(Widget()), height);
}

// The path from the root down to the current folder, each folder one step
// further in, the current one selected; then its subfolders one step in.
void TDirectoryListBox::Fill(const std::vector<std::string>& subfolders)
{
    auto* list = static_cast<QListWidget*>(Widget());
    const QSignalBlocker quiet(list);
    const QIcon open = list->style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = list->style()->standardIcon(QStyle::SP_DirClosedIcon);
    list->clear();
    paths_.clear();

    // Adds the row and its path together, which keeps paths_ in step with the list. OpenEntry
    // depends on that.
    const auto add
        = [&](const std::string& name, const std::string& path, int depth, const QIcon& icon) {
              list->addItem(new QListWidgetItem(icon, QString(depth, ' ') + Q(name)));
              paths_.push_back(path);
          };
    add("/", "/", 0, open);
    int depth = 1;
    std::string path;
    std::size_t start = 1;
    // For "/media/usb" the first pass takes "media" (1 to 6) with path "/media" at depth 1, the
    // second "usb" (7 to 10) with path "/media/usb" at depth 2. Depth is then 3, the indent of the
    // subfolders. For the root the loop does not run.
    while (start < directory_.size()) {
        std::size_t end = directory_.find('/', start);
        if (end == std::string::npos)
            end = directory_.size();
        const std::string name = directory_.substr(start, end - start);
        path += '/';
        path += name;
        add(name, path, depth++, open);
        start = end + 1;
    }
    // Must happen before the subfolders are added: only now is the last row the current folder.
    list->setCurrentRow(list->count() - 1);
    // Empty for the root, so that its subfolders become "/etc" and not "//etc".
    const std::string parent = directory_ == "/" ? std::string() : directory_;
    for (const std::string& sub : subfolders) {
        std::string subPath = parent;
        subPath += '/';
        subPath += sub;
        add(sub, subPath, depth, closed);
    }
}

// ---------------------------------------------------------------------------

TFileListBox::TFileListBox(TForm* owner)
    : TControl(owner, new FileList(this))
{
    SetItemHeight(itemHeight_);
    directory_ = WorkingFolder();
    // Fills the list through SetMask, which turns an unreadable folder into an empty list instead
    // of throwing, and which leaves the working folder as it is.
    SetMask(mask_);
}

void TFileListBox::SetDirectory(const std::string& directory)
{
    const std::string folder = AbsoluteFolder(directory);
    FolderContent content = ReadFolder(folder, mask_);
    // A folder can be readable and still refuse to be entered, so this is checked before
    // directory_ and the rows change. The working folder belongs to the whole process: relative
    // paths used anywhere resolve against the new one from here on.
    if (chdir(folder.c_str()) != 0)
        CannotOpenFolder(folder, std::strerror(errno));
    directory_ = folder;
    Fill(std::move(content.files));
}

void TFileListBox::SetDrive(const std::string& drive)
{
    SetDirectory(DriveCurrentFolder(drive));
}

void TFileListBox::SetMask(const std::string& mask)
{
    mask_ = mask;
    // A folder that can no longer be read shows no files.
    FolderContent content;
    try {
        content = ReadFolder(directory_, mask_);
    } catch (const FolderReadError&) { }
    Fill(std::move(content.files));
}

void TFileListBox::Update()
{
    // The name is saved first because SetMask replaces files_ and drops the selection. The file is
    // found again by name, as its row may move: when "aa.bmp" is written between "a.bmp" and
    // "b.bmp", the selected "b.bmp" goes from row 1 to row 2.
    const int selected = ItemIndex();
    const std::string name
        = selected >= 0 ? files_[static_cast<std::size_t>(selected)] : std::string();
    SetMask(mask_);
    const auto kept = std::find(files_.begin(), files_.end(), name);
    if (!name.empty() && kept != files_.end()) {
        auto* list = static_cast<QListWidget*>(Widget());
        const QSignalBlocker quiet(list);
        list->setCurrentRow(static_cast<int>(kept - files_.begin()));
    }
}

void TFileListBox::SetItemHeight(int height)
{
    itemHeight_ = height;
    SetRowHeight(static_cast<QListWidget*>(Widget()), height);
}

// Asks for the selection rather than the current row, since a list can have a current row that is
// not selected.
int TFileListBox::ItemIndex() const
{
    const auto* list = static_cast<const QListWidget*>(Widget());
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

// An index out of range, such as -1, clears the selection. OnClick is not raised in either case,
// as it hangs on mouse clicks and keys alone.
void TFileListBox::SetItemIndex(int index)
{
    auto* list = static_cast<QListWidget*>(Widget());
    if (index < 0 || index >= list->count()) {
        list->clearSelection();
        list->setCurrentRow(-1);
        return;
    }
    list->setCurrentRow(index);
}

std::string TFileListBox::FileName() const
{
    const int index = ItemIndex();
    if (index < 0 || index >= static_cast<int>(files_.size()))
        return {};
    std::string name = directory_;
    if (name.empty() || name.back() != '/')
        name += '/';
    return name + files_[static_cast<std::size_t>(index)];
}

// Replaces rows and files_ together and leaves nothing selected; a caller that wants to keep the
// selection restores it afterwards, as Update does.
void TFileListBox::Fill(std::vector<std::string> files)
{
    auto* list = static_cast<QListWidget*>(Widget());
    const QSignalBlocker quiet(list);
    list->clear();
    files_ = std::move(files);
    for (const std::string& file : files_)
        list->addItem(Q(file));
}

} // namespace zentriscal
