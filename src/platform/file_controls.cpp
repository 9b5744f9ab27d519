#include "file_controls.h"

#include "dispatch.h"
#include "exceptions.h"
#include "forms.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QRegularExpression>
#include <QStorageInfo>

#include <unistd.h>

#include <algorithm>

namespace zentriscal {

namespace {

    QString Q(const std::string& text) { return QString::fromStdString(text); }

    std::string WorkingFolder()
    {
        return QDir::currentPath().toStdString();
    }

    // The mount point that holds path.
    std::string MountOf(const std::string& path)
    {
        const QStorageInfo storage(Q(path));
        return storage.isValid() ? storage.rootPath().toStdString() : std::string("/");
    }

} // namespace

TDriveComboBox::TDriveComboBox(TForm* owner) : TControl(owner, new QComboBox())
{
    auto* box = static_cast<QComboBox*>(Widget());
    for (const std::string& drive : Drives())
        box->addItem(Q(drive));
    SetDrive(WorkingFolder());
    QObject::connect(box, &QComboBox::activated, [this](int) { Fire(OnChange, this); });
}

std::vector<std::string> TDriveComboBox::Drives() const
{
    std::vector<std::string> drives;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            drives.push_back(volume.rootPath().toStdString());
    std::sort(drives.begin(), drives.end());
    drives.erase(std::unique(drives.begin(), drives.end()), drives.end());
    return drives;
}

std::string TDriveComboBox::Drive() const
{
    return static_cast<QComboBox*>(Widget())->currentText().toStdString();
}

void TDriveComboBox::SetDrive(const std::string& path)
{
    auto* box = static_cast<QComboBox*>(Widget());
    const int index = box->findText(Q(MountOf(path)));
    if (index >= 0)
        box->setCurrentIndex(index);
}

TDirectoryListBox::TDirectoryListBox(TForm* owner) : TControl(owner, new QListWidget())
{
    directory_ = WorkingFolder();
    Fill();
    auto* list = static_cast<QListWidget*>(Widget());
    QObject::connect(list, &QListWidget::itemActivated, [this, list](QListWidgetItem* item) {
        const int index = list->row(item);
        Dispatch([&] { OpenEntry(index); });
    });
}

std::string TDirectoryListBox::Drive() const { return MountOf(directory_); }

void TDirectoryListBox::SetDrive(const std::string& drive)
{
    const std::string working = WorkingFolder();
    SetDirectory(MountOf(working) == drive ? working : drive);
}

void TDirectoryListBox::SetDirectory(const std::string& directory)
{
    const QDir folder(Q(directory));
    if (!folder.exists() || !folder.isReadable())
        throw EInOutError("Cannot open folder " + directory);
    directory_ = QDir::cleanPath(folder.absolutePath()).toStdString();
    Fill();
    Fire(OnChange, this);
}

std::vector<std::string> TDirectoryListBox::Entries() const
{
    std::vector<std::string> entries;
    auto* list = static_cast<QListWidget*>(Widget());
    for (int i = 0; i < list->count(); ++i)
        entries.push_back(list->item(i)->text().toStdString());
    return entries;
}

void TDirectoryListBox::OpenEntry(int index)
{
    if (index < 0 || index >= static_cast<int>(paths_.size()))
        return;
    SetDirectory(paths_[static_cast<std::size_t>(index)]);
}

void TDirectoryListBox::SetItemHeight(int /*height*/) { }

void TDirectoryListBox::Fill()
{
    auto* list = static_cast<QListWidget*>(Widget());
    list->clear();
    paths_.clear();
    // The path from the root down, each folder indented under its parent.
    QStringList parts = Q(directory_).split('/', Qt::SkipEmptyParts);
    QString path = "/";
    list->addItem("/");
    paths_.push_back("/");
    int depth = 1;
    for (const QString& part : parts) {
        path = QDir::cleanPath(path + "/" + part);
        list->addItem(QString(depth * 2, ' ') + part);
        paths_.push_back(path.toStdString());
        ++depth;
    }
    list->setCurrentRow(list->count() - 1);
    const QDir folder(Q(directory_));
    for (const QString& sub : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        list->addItem(QString(depth * 2, ' ') + sub);
        paths_.push_back(QDir::cleanPath(Q(directory_) + "/" + sub).toStdString());
    }
}

TFileListBox::TFileListBox(TForm* owner) : TControl(owner, new QListWidget())
{
    directory_ = WorkingFolder();
    Fill();
    auto* list = static_cast<QListWidget*>(Widget());
    QObject::connect(list, &QListWidget::itemClicked, [this](QListWidgetItem*) { Fire(OnClick, this); });
    QObject::connect(
        list, &QListWidget::itemDoubleClicked, [this](QListWidgetItem*) { Fire(OnDblClick, this); });
}

void TFileListBox::SetDirectory(const std::string& directory)
{
    const QDir folder(Q(directory));
    if (!folder.exists() || !folder.isReadable() || chdir(directory.c_str()) != 0)
        throw EInOutError("Cannot open folder " + directory);
    directory_ = QDir::cleanPath(folder.absolutePath()).toStdString();
    Fill();
}

void TFileListBox::SetDrive(const std::string& drive)
{
    const std::string working = WorkingFolder();
    SetDirectory(MountOf(working) == drive ? working : drive);
}

void TFileListBox::SetMask(const std::string& mask)
{
    mask_ = mask;
    Fill();
}

void TFileListBox::SetItemHeight(int /*height*/) { }

int TFileListBox::ItemIndex() const { return static_cast<QListWidget*>(Widget())->currentRow(); }

void TFileListBox::SetItemIndex(int index) { static_cast<QListWidget*>(Widget())->setCurrentRow(index); }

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

void TFileListBox::Fill()
{
    auto* list = static_cast<QListWidget*>(Widget());
    list->clear();
    files_.clear();
    QDir folder(Q(directory_));
    folder.setNameFilters({ Q(mask_) });
    folder.setFilter(QDir::Files | QDir::Hidden);
    folder.setSorting(QDir::Name | QDir::IgnoreCase);
    for (const QString& file : folder.entryList())
        files_.push_back(file.toStdString());
    for (const std::string& file : files_)
        list->addItem(Q(file));
}

} // namespace zentriscal
