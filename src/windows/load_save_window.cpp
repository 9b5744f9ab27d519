#include "load_save_window.h"

#include "document.h"
#include "folder_browsing.h"
#include "graphics/picture_formats.h"
#include "main_window.h"
#include "picture_file_jobs.h"
#include "platform/application.h"
#include "platform/dispatch.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <array>
#include <filesystem>
#include <string>
#include <system_error>

namespace zentriscal {

namespace {

// Whether the name is that of something a save would replace: anything in
// the file system but a folder (the name of a folder cannot be saved to).
bool IsExistingFile(const std::string& fileName)
{
    std::error_code error;
    const auto status = std::filesystem::status(fileName, error);
    return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

// A handler of the window, run through the one door that shows failures.
auto Handler(LoadSaveWindow* window, void (LoadSaveWindow::*handler)())
{
    return [window, handler] { Dispatch([&] { (window->*handler)(); }); };
}

QPushButton* Button(const char* objectName, const char* caption, int minimumWidth)
{
    auto* button = new QPushButton(caption);
    button->setObjectName(objectName);
    button->setMinimumWidth(minimumWidth);
    button->setAutoDefault(false);
    return button;
}

} // namespace

LoadSaveWindow::LoadSaveWindow(QWidget* parent)
    : QWidget(parent)
    , driveBox(new DriveBox)
    , folderList(new FolderList)
    , fileList(new FileList)
    , loadButton(Button("Button1", "Load", 97))
    , saveButton(Button("Button2", "Save", 97))
    , fileNameBox(new QLineEdit)
    , returnButton(Button("Button3", "Return to Main", 81))
    , statusLabel(new QLabel("Idle"))
{
    setObjectName("Form2");
    setWindowTitle("Load/Save");
    driveBox->setObjectName("DriveComboBox1");
    folderList->setObjectName("DirectoryListBox1");
    fileList->setObjectName("FileListBox1");
    fileList->setMask(ReadablePictureMask());
    fileNameBox->setObjectName("Edit1");
    fileNameBox->setPlaceholderText("File name");
    statusLabel->setObjectName("Label1");

    // The lists share the width their columns have by the columns' stretch,
    // whatever their contents (a third for the folders, two thirds for the
    // files); the side column keeps its size. The lists take the extra
    // height.
    for (QListWidget* list : std::array<QListWidget*, 2> { folderList, fileList }) {
        list->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        list->setMinimumSize(80, 80);
    }
    auto* side = new QVBoxLayout;
    side->addWidget(statusLabel);
    side->addSpacing(statusLabel->sizeHint().height());
    side->addWidget(returnButton);
    side->addStretch();
    auto* grid = new QGridLayout(this);
    grid->addWidget(driveBox, 0, 0);
    grid->addWidget(folderList, 1, 0);
    grid->addWidget(fileList, 1, 1);
    grid->addLayout(side, 1, 2);
    grid->addWidget(fileNameBox, 2, 0, 1, 2);
    grid->addWidget(loadButton, 3, 0, Qt::AlignLeft);
    grid->addWidget(saveButton, 3, 1, Qt::AlignLeft);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 2);
    grid->setRowStretch(1, 1);
    grid->setHorizontalSpacing(2 * grid->horizontalSpacing());

    setTabOrder(driveBox, folderList);
    setTabOrder(folderList, fileList);
    setTabOrder(fileList, loadButton);
    setTabOrder(loadButton, saveButton);
    setTabOrder(saveButton, fileNameBox);
    setTabOrder(fileNameBox, returnButton);

    // The bounds it has when the user restores it from maximized.
    move(185, 135);
    resize(435, 345);
    setWindowState(Qt::WindowMaximized);

    connect(loadButton, &QPushButton::clicked, this, Handler(this, &LoadSaveWindow::onLoadClicked));
    connect(saveButton, &QPushButton::clicked, this, Handler(this, &LoadSaveWindow::onSaveClicked));
    connect(
        returnButton, &QPushButton::clicked, this, Handler(this, &LoadSaveWindow::onReturnClicked));
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, returnButton, &QPushButton::click);
    connect(driveBox, &QComboBox::activated, this, [this](int index) {
        if (driveBox->choose(index))
            Dispatch([this] { onDriveChanged(); });
    });
    connect(folderList, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const int index = folderList->row(item);
        if (index < 0 || index >= static_cast<int>(folderList->entryPaths().size()))
            return;
        // Copied: the move refills the entries.
        const std::string folder = folderList->entryPaths()[static_cast<std::size_t>(index)];
        Dispatch([&] { openFolder(folder); });
    });
    connect(
        fileList, &QListWidget::itemClicked, this, Handler(this, &LoadSaveWindow::onFileClicked));
    // Every double click in the file list loads, also one below the last file.
    fileList->viewport()->installEventFilter(this);
}

void LoadSaveWindow::showMaximizedInFront()
{
    // Files may have come and gone while the window was hidden (the main
    // window's Save As writes them too).
    folderList->reread();
    fileList->reread();
    showMaximized();
    raise();
    activateWindow();
    fileNameBox->setFocus();
}

bool LoadSaveWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fileList->viewport() && event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        Dispatch([this] { onFileDoubleClicked(); });
    return QWidget::eventFilter(watched, event);
}

void LoadSaveWindow::closeEvent(QCloseEvent* event)
{
    Dispatch([this] { onReturnClicked(); });
    event->accept();
}

void LoadSaveWindow::onReturnClicked()
{
    Doc().state.mainWindow->showInFront();
    hide();
}

void LoadSaveWindow::onLoadClicked()
{
    statusLabel->setText("Working!!");
    LoadSourcePicture(
        fileNameBox->text().toStdString(), [this] { statusLabel->setText("Idle!!"); });
}

void LoadSaveWindow::onSaveClicked()
{
    // A file is replaced only when the user says so; No leaves everything,
    // the status text included, as it was.
    const std::string fileName = fileNameBox->text().toStdString();
    if (Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap() && IsExistingFile(fileName)
        && !App().AskYesNo("Replace " + fileName + "?"))
        return;
    statusLabel->setText("Working!!");
    SaveKaleidoscopePicture(fileName, [this] {
        // The new file shows in the list when it was written to its folder.
        fileList->reread();
        statusLabel->setText("Idle!!");
    });
}

void LoadSaveWindow::onDriveChanged()
{
    folderList->setFolder(DriveCurrentFolder(driveBox->drive()));
    fileList->setFolder(folderList->folder());
}

void LoadSaveWindow::openFolder(const std::string& folder)
{
    folderList->setFolder(folder);
    fileList->setFolder(folderList->folder());
}

void LoadSaveWindow::onFileClicked()
{
    fileNameBox->setText(QString::fromStdString(fileList->selectedFileName()));
}

void LoadSaveWindow::onFileDoubleClicked()
{
    loadButton->click();
}

} // namespace zentriscal
