/*
 * Three widgets for browsing: a box of drives, a list with the open folder's parents and
 * subfolders, and a list of the files that match a mask. They do not call one another, so their
 * owner must pass a choice on through setDriveOf and setFolder. Both setFolder functions can throw
 * FolderReadError and then leave their list as it was, while reread and setMask carry on without
 * the folder's entries. Lists are refilled with signals blocked, so that a refill is not taken for
 * the user's choice. FileList::setFolder also moves the process's working folder, where new
 * widgets start.
 */
#include "folder_browsing_widgets.h"

#include "folder_browsing.h"
#include "graphics/exceptions.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zentriscal {

namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

void SetUpList(QListWidget* list)
{
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Long names are shown whole: the list scrolls sideways.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setTextElideMode(Qt::ElideNone);
}

} // namespace

DriveBox::DriveBox(QWidget* parent)
    : QComboBox(parent)
{
    // The width then follows the minimum contents length, so a long mount point does not widen the
    // box.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    refresh();
    setDriveOf(WorkingFolder());
}

bool DriveBox::choose(int index)
{
    const std::string chosen = itemText(index).toStdString();
    // An index outside the list gives an empty text. The comparison is with drive_, not with the
    // shown entry: when the drive has gone, the box shows "/" while drive_ keeps the old name, and
    // choosing "/" must count as a change.
    if (chosen.empty() || chosen == drive_)
        return false;
    drive_ = chosen;
    return true;
}

void DriveBox::showPopup()
{
    // Volumes may have come or gone since the last look, so the entries are read again just before
    // they are shown.
    refresh();
    QComboBox::showPopup();
}

void DriveBox::refresh()
{
    // Clearing and adding entries moves the current index, which would otherwise be signalled as a
    // change of drive.
    const QSignalBlocker quiet(this);
    clear();
    for (const std::string& drive : MountedDrives())
        addItem(Q(drive));
    // A drive that is gone shows the root until the user chooses again.
    setCurrentIndex(std::max(0, findText(Q(drive_))));
}

std::vector<std::string> DriveBox::drives() const
{
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count()));
    for (int i = 0; i < count(); ++i)
        names.push_back(itemText(i).toStdString());
    return names;
}

void DriveBox::setDriveOf(const std::string& path)
{
    drive_ = DriveOf(path);
    // A drive mounted since the last refresh is not in the box yet. If it is still missing
    // afterwards, entry 0, the root, is shown.
    if (findText(Q(drive_)) < 0)
        refresh();
    const QSignalBlocker quiet(this);
    setCurrentIndex(std::max(0, findText(Q(drive_))));
}

// ---------------------------------------------------------------------------

FolderList::FolderList(QWidget* parent)
    : QListWidget(parent)
    , folder_(WorkingFolder())
{
    SetUpList(this);
    reread();
}

void FolderList::reread()
{
    // A folder that can no longer be read shows its path and no subfolders.
    FolderContent content;
    try {
        content = ReadFolder(folder_, "");
    } catch (const FolderReadError&) { }
    fill(content.folders);
}

void FolderList::setFolder(const std::string& folder)
{
    const std::string absolute = AbsoluteFolder(folder);
    // Read before folder_ is assigned: if this throws, folder_ and the rows still describe the old
    // folder.
    const FolderContent content = ReadFolder(absolute, "");
    folder_ = absolute;
    fill(content.folders);
}

std::string FolderList::drive() const
{
    return DriveOf(folder_);
}

std::vector<std::string> FolderList::entries() const
{
    std::vector<std::string> shown;
    shown.reserve(static_cast<std::size_t>(count()));
    for (int i = 0; i < count(); ++i)
        shown.push_back(item(i)->text().toStdString());
    return shown;
}

// Lists the way from the root to folder_, one space deeper per level, then the subfolders. For
// "/media/usb" holding "pics", the rows "/", "media", "usb" and "pics" are indented by 0, 1, 2 and
// 3. Row texts carry that indent, so paths_ keeps the full path of each row at the same index; add
// must stay the one place that appends to either.
void FolderList::fill(const std::vector<std::string>& subfolders)
{
    const QSignalBlocker quiet(this);
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    clear();
    paths_.clear();
    const auto add
        = [&](const std::string& name, const std::string& path, int depth, const QIcon& icon) {
              addItem(new QListWidgetItem(icon, QString(depth, ' ') + Q(name)));
              paths_.push_back(path);
          };
    add("/", "/", 0, open);
    int depth = 1;
    std::string path;
    // Skips the leading "/". For the root itself the loop does not run, and the row added above is
    // the whole way.
    std::size_t start = 1;
    while (start < folder_.size()) {
        std::size_t end = folder_.find('/', start);
        if (end == std::string::npos)
            end = folder_.size();
        const std::string name = folder_.substr(start, end - start);
        path += '/';
        path += name;
        add(name, path, depth++, open);
        start = end + 1;
    }
    // Must come before the subfolders are added, while the last row is still folder_ itself.
    setCurrentRow(count() - 1);
    for (const std::string& sub : subfolders)
        add(sub, FileInFolder(folder_, sub), depth, closed);
}

// ---------------------------------------------------------------------------

FileList::FileList(QWidget* parent)
    : QListWidget(parent)
    , folder_(WorkingFolder())
{
    SetUpList(this);
    setMask(mask_);
}

void FileList::setFolder(const std::string& folder)
{
    const std::string absolute = AbsoluteFolder(folder);
    FolderContent content = ReadFolder(absolute, mask_);
    // Reading and entering need different permissions, so this can fail after the read succeeded.
    // folder_ and the rows change only after both, so the list and the working folder do not part
    // ways on a failure.
    if (chdir(absolute.c_str()) != 0)
        throw FolderReadError("Cannot open folder " + absolute + ": " + std::strerror(errno));
    folder_ = absolute;
    fill(std::move(content.files));
}

void FileList::setMask(const std::string& mask)
{
    mask_ = mask;
    // A folder that can no longer be read shows no files.
    FolderContent content;
    try {
        content = ReadFolder(folder_, mask_);
    } catch (const FolderReadError&) { }
    fill(std::move(content.files));
}

void FileList::reread()
{
    // The selection is kept by name because rows shift: with a and c listed and c selected in row
    // 1, a new b moves c to row 2. The name is copied now, as refilling deletes the items. If the
    // file is gone, nothing is selected again.
    const QList<QListWidgetItem*> selected = selectedItems();
    const std::string name
        = selected.isEmpty() ? std::string() : selected.front()->text().toStdString();
    setMask(mask_);
    const auto kept = std::find(files_.begin(), files_.end(), name);
    if (!name.empty() && kept != files_.end()) {
        const QSignalBlocker quiet(this);
        setCurrentRow(static_cast<int>(kept - files_.begin()));
    }
}

std::string FileList::selectedFileName() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return {};
    const int index = row(selected.front());
    if (index < 0 || index >= static_cast<int>(files_.size()))
        return {};
    return FileInFolder(folder_, files_[static_cast<std::size_t>(index)]);
}

void FileList::mousePressEvent(QMouseEvent* event)
{
    // A press on empty space is swallowed here, so it cannot change the selection.
    if (!indexAt(event->position().toPoint()).isValid()) {
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
}

void FileList::keyPressEvent(QKeyEvent* event)
{
    // QListWidget emits itemClicked for the mouse only, so a move by keys is reported here as a
    // click. Comparing rows keeps keys that move nothing silent, such as Down on the last row.
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before && currentItem())
        emit itemClicked(currentItem());
}

void FileList::fill(std::vector<std::string> files)
{
    const QSignalBlocker quiet(this);
    clear();
    // files_ and the rows share their indexes, which selectedFileName and reread rely on; sorting
    // the widget itself would break that.
    files_ = std::move(files);
    for (const std::string& file : files_)
        addItem(Q(file));
}

} // namespace zentriscal
