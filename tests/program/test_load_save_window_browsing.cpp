// Picking a file in the Load/Save window: the drive box, the folder list and
// the file list, linked by the window's handlers.

#include "list_mouse_input.h"
#include "test_load_save_window_fixture.h"
#include "windows/document.h"

#include <QListWidget>
#include <QTest>

#include <algorithm>
#include <functional>
#include <iostream>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

namespace fs = std::filesystem;

int IndexOf(const std::vector<std::string>& items, const std::string& item)
{
    const auto found = std::find(items.begin(), items.end(), item);
    return found == items.end() ? -1 : int(found - items.begin());
}

class Browsing : public LoadSaveWindowTest
{
public:
    void SetUp() override
    {
        LoadSaveWindowTest::SetUp();
        std::filesystem::create_directory(Path("sub"));
        WriteTestBmp(Path("b.bmp"), 6, 5, 1);
        WriteTestBmp(Path("A.BMP"), 7, 5, 2);
        WriteTestBmp(Path("c.Bmp"), 8, 5, 3);
        WriteTestBmp(Path("notes.txt"), 2, 2, 4);
        WriteTestBmp(Path("noextension"), 2, 2, 4);
        WriteTestBmp(Path("sub/inner.bmp"), 9, 6, 5);
        std::filesystem::create_directory(Path("folder.bmp"));
    }

    // The window shown and its lists laid out, the folder list and the file
    // list in the temporary folder.
    void OpenInFolder()
    {
        OpenWindow();
        Doc().loadSaveWindow->openFolder(folder);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Doc().loadSaveWindow, 30000));
        PumpMessages();
    }
};

TEST_F(Browsing, ControlsStartAtTheWorkingFolder)
{
    const std::string working = WorkingFolder();
    EXPECT_EQ(Doc().loadSaveWindow->folderList->folder(), working);
    EXPECT_EQ(Doc().loadSaveWindow->fileList->folder(), working);
    EXPECT_EQ(Doc().loadSaveWindow->driveBox->drive(), DriveOf(working));
    const std::vector<std::string> drives = Doc().loadSaveWindow->driveBox->drives();
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives.front(), "/");
    EXPECT_EQ(drives, MountedDrives());
    EXPECT_EQ(Doc().loadSaveWindow->driveBox->currentText().toStdString(), DriveOf(working));
}

TEST_F(Browsing, ChoosingADriveMovesBothListsToItsCurrentFolder)
{
    // The folder list at the root, the file list, and with it the working
    // folder, in the temporary folder.
    Doc().loadSaveWindow->folderList->setFolder("/");
    Doc().loadSaveWindow->fileList->setFolder(folder);
    ASSERT_EQ(WorkingFolder(), folder);
    Doc().loadSaveWindow->driveBox->setDriveOf(folder);

    Dispatch([] { Doc().loadSaveWindow->onDriveChanged(); });

    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Doc().loadSaveWindow->folderList->folder(), folder);
    EXPECT_EQ(Doc().loadSaveWindow->fileList->folder(), folder);
    EXPECT_EQ(WorkingFolder(), folder);
    const std::vector<std::string> expected = { "A.BMP", "b.bmp", "c.Bmp" };
    EXPECT_EQ(Doc().loadSaveWindow->fileList->fileNames(), expected);
}

// Choosing the drive shown again moves nothing; choosing another moves both
// lists to its current folder (its root: the working folder lies elsewhere).
TEST_F(Browsing, OnlyAnotherDriveChosenMovesTheLists)
{
    Doc().loadSaveWindow->fileList->setFolder(folder);
    Doc().loadSaveWindow->folderList->setFolder("/");
    DriveBox* box = Doc().loadSaveWindow->driveBox;
    box->setDriveOf(folder);

    emit box->activated(box->currentIndex());

    EXPECT_EQ(Doc().loadSaveWindow->folderList->folder(), "/");
    EXPECT_EQ(Doc().loadSaveWindow->fileList->folder(), folder);
    const std::vector<std::string> drives = box->drives();
    const auto other = std::find_if(drives.begin(), drives.end(),
        [&](const std::string& drive) { return drive != box->drive() && drive != "/"; });
    if (other == drives.end()) {
        std::cout << "[ SKIPPED  ] only one drive is mounted\n";
        return;
    }
    const int index = int(other - drives.begin());
    box->setCurrentIndex(index);

    emit box->activated(index);

    EXPECT_EQ(box->drive(), *other);
    EXPECT_EQ(Doc().loadSaveWindow->folderList->folder(), DriveCurrentFolder(*other));
    EXPECT_EQ(Doc().loadSaveWindow->fileList->folder(), DriveCurrentFolder(*other));
}

TEST_F(Browsing, TheFileListShowsEveryPictureFileItCanReadInAnyLetterCase)
{
    // Their content plays no part in the list; hidden files and folders are
    // not listed.
    for (const char* name :
        { "d.png", "E.JPG", "f.Jpeg", "g.WEBP", "h.tif", "i.TIFF", "j.gif", ".hidden.bmp" })
        WriteTestBmp(Path(name), 2, 2, 6);
    Doc().loadSaveWindow->fileList->setFolder(folder);
    const std::vector<std::string> expected = { "A.BMP", "b.bmp", "c.Bmp", "d.png", "E.JPG",
        "f.Jpeg", "g.WEBP", "h.tif", "i.TIFF", "j.gif" };
    EXPECT_EQ(Doc().loadSaveWindow->fileList->fileNames(), expected);
    std::vector<std::string> shown;
    for (int row = 0; row < Doc().loadSaveWindow->fileList->count(); ++row)
        shown.push_back(Doc().loadSaveWindow->fileList->item(row)->text().toStdString());
    EXPECT_EQ(shown, expected);
}

TEST_F(Browsing, TheFolderListShowsThePathFromTheRootThenTheSubfolders)
{
    for (const char* sub : { "Beta", ".hidden" })
        fs::create_directory(Path(sub));

    Doc().loadSaveWindow->openFolder(folder + "/");

    EXPECT_EQ(Doc().loadSaveWindow->folderList->folder(), folder);
    std::vector<std::string> expected = { "/" };
    std::string path;
    for (const auto& part : fs::path(folder).relative_path())
        expected.push_back(path += "/" + part.string());
    const std::size_t current = expected.size() - 1;
    for (const char* sub : { "Beta", "folder.bmp", "sub" })
        expected.push_back(folder + "/" + sub);
    EXPECT_EQ(Doc().loadSaveWindow->folderList->entryPaths(), expected);
    // Each folder of the path one step further in than its parent, the
    // subfolders one step further in than the current folder, which is
    // selected.
    const std::vector<std::string> entries = Doc().loadSaveWindow->folderList->entries();
    ASSERT_EQ(entries.size(), expected.size());
    const auto indent = [](const std::string& entry) { return entry.find_first_not_of(' '); };
    EXPECT_EQ(entries.front(), "/");
    for (std::size_t i = 1; i <= current; ++i)
        EXPECT_GT(indent(entries[i]), indent(entries[i - 1])) << entries[i];
    for (std::size_t i = current + 1; i < entries.size(); ++i)
        EXPECT_EQ(indent(entries[i]), indent(entries[current]) + 1) << entries[i];
    EXPECT_EQ(entries.back().substr(indent(entries.back())), "sub");
    EXPECT_EQ(Doc().loadSaveWindow->folderList->currentRow(), int(current));
}

TEST_F(Browsing, DoubleClickingAFolderOpensItAndMovesTheFileListAndTheWorkingFolder)
{
    OpenInFolder();
    EXPECT_EQ(Doc().loadSaveWindow->fileList->folder(), folder);
    EXPECT_EQ(WorkingFolder(), folder);

    const std::vector<std::string> paths = Doc().loadSaveWindow->folderList->entryPaths();
    const int sub = IndexOf(paths, folder + "/sub");
    ASSERT_GE(sub, 0);
    EXPECT_EQ(IndexOf(paths, folder + "/folder.bmp") >= 0, true);
    EXPECT_EQ(paths.front(), "/");
    QListWidget* list = Doc().loadSaveWindow->folderList;

    // A click only selects the entry.
    ClickAt(list, RowCentre(list, sub));
    EXPECT_EQ(Doc().loadSaveWindow->folderList->folder(), folder);

    DoubleClickAt(list, RowCentre(list, sub));

    EXPECT_EQ(Doc().loadSaveWindow->folderList->folder(), folder + "/sub");
    EXPECT_EQ(Doc().loadSaveWindow->fileList->folder(), folder + "/sub");
    EXPECT_EQ(WorkingFolder(), folder + "/sub");
    EXPECT_EQ(
        Doc().loadSaveWindow->fileList->fileNames(), std::vector<std::string> { "inner.bmp" });
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(OnlyLoadSaveShown());
    EXPECT_EQ(StatusText(), "Idle");

    // The root's entry climbs to the root.
    DoubleClickAt(list, RowCentre(list, 0));
    EXPECT_EQ(Doc().loadSaveWindow->folderList->folder(), "/");
    EXPECT_EQ(Doc().loadSaveWindow->fileList->folder(), "/");
}

TEST_F(Browsing, OpeningTheWindowReadsBothListsAgain)
{
    OpenInFolder();
    Doc().loadSaveWindow->returnButton->click();
    WriteTestBmp(Path("new.bmp"), 2, 2, 1);
    fs::create_directory(Path("newer"));
    ASSERT_EQ(IndexOf(Doc().loadSaveWindow->fileList->fileNames(), "new.bmp"), -1);

    OpenWindow();

    EXPECT_EQ(Doc().loadSaveWindow->fileList->fileNames(),
        (std::vector<std::string> { "A.BMP", "b.bmp", "c.Bmp", "new.bmp" }));
    EXPECT_GE(IndexOf(Doc().loadSaveWindow->folderList->entryPaths(), folder + "/newer"), 0);
    EXPECT_EQ(Doc().loadSaveWindow->folderList->folder(), folder);
}

TEST_F(Browsing, SelectingAFilePutsItsFullNameIntoTheEditBox)
{
    Doc().loadSaveWindow->fileList->setFolder(folder);
    SetNameBoxText("typed.bmp");
    ChooseFile(1);
    EXPECT_EQ(NameBoxText(), folder + "/b.bmp");

    // With no file selected the name is emptied.
    ChooseFile(-1);
    EXPECT_EQ(NameBoxText(), "");
}

// Records the clicks and double clicks that reach a list, before the list
// and the window see them, with the name box's text at that moment.
class ClickRecorder : public QObject
{
public:
    std::vector<std::string> order;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            order.push_back("click " + NameBoxText());
        else if (event->type() == QEvent::MouseButtonDblClick)
            order.push_back("double click " + NameBoxText());
        return false;
    }
};

TEST_F(Browsing, MouseDoubleClickOnAnUnselectedFileSelectsAndLoadsIt)
{
    OpenInFolder();
    SetNameBoxText("typed");
    QListWidget* list = Doc().loadSaveWindow->fileList;
    ASSERT_TRUE(list->selectedItems().isEmpty());
    ClickRecorder recorder;
    list->viewport()->installEventFilter(&recorder);
    const std::vector<std::string>& order = recorder.order;

    DoubleClickAt(list, RowCentre(list, 2));
    ASSERT_TRUE(FinishFileJobs());

    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "click typed");
    EXPECT_EQ(order[1], "double click " + folder + "/c.Bmp");
    EXPECT_EQ(std::count_if(order.begin(), order.end(),
                  [](const std::string& o) { return o.rfind("double click", 0) == 0; }),
        1);
    EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages.front());
    EXPECT_EQ(NameBoxText(), folder + "/c.Bmp");
    EXPECT_TRUE(HoldsPattern(Doc().state.mainWindow->sourceImage->Picture().Bitmap(), 8, 5, 3));
    EXPECT_TRUE(OnlyMainShown());
    EXPECT_EQ(StatusText(), "Idle!!");
}

// The keys choose a file as the mouse does; a press below the last file
// changes nothing, and a double click there loads what the name box holds.
TEST_F(Browsing, KeysChooseAFileAndADoubleClickBelowTheFilesLoadsTheNamedFile)
{
    OpenInFolder();
    QListWidget* list = Doc().loadSaveWindow->fileList;
    ClickAt(list, RowCentre(list, 1));
    ASSERT_EQ(NameBoxText(), folder + "/b.bmp");

    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(NameBoxText(), folder + "/c.Bmp");

    const QPoint below(5, list->viewport()->height() - 2);
    ASSERT_FALSE(list->indexAt(below).isValid());
    ClickAt(list, below);
    EXPECT_EQ(Doc().loadSaveWindow->fileList->selectedFileName(), folder + "/c.Bmp");
    EXPECT_EQ(NameBoxText(), folder + "/c.Bmp");
    EXPECT_TRUE(OnlyLoadSaveShown());

    DoubleClickAt(list, below);
    ASSERT_TRUE(FinishFileJobs());

    EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages.front());
    EXPECT_TRUE(HoldsPattern(Doc().state.mainWindow->sourceImage->Picture().Bitmap(), 8, 5, 3));
    EXPECT_TRUE(OnlyMainShown());
}

// Folders that cannot be read: the move is refused with a message, and both
// lists stay usable where they were.
TEST_F(Browsing, AFolderThatCannotBeReadIsReportedAndTheListsStay)
{
    OpenInFolder();
    SetNameBoxText("kept.bmp");
    const std::vector<std::string> entries = Doc().loadSaveWindow->folderList->entries();
    const std::vector<std::string> files = Doc().loadSaveWindow->fileList->fileNames();
    const int sub = IndexOf(Doc().loadSaveWindow->folderList->entryPaths(), folder + "/sub");
    ASSERT_GE(sub, 0);
    std::filesystem::remove_all(Path("sub"));

    // Opened as the user opens it: a double click on the entry.
    QListWidget* list = Doc().loadSaveWindow->folderList;
    DoubleClickAt(list, RowCentre(list, sub));

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(DisplayedMessage(messages.front()),
        "Cannot open folder " + folder + "/sub: No such file or directory.");
    EXPECT_EQ(Doc().loadSaveWindow->folderList->folder(), folder);
    EXPECT_EQ(Doc().loadSaveWindow->folderList->entries(), entries);
    EXPECT_EQ(Doc().loadSaveWindow->fileList->folder(), folder);
    EXPECT_EQ(Doc().loadSaveWindow->fileList->fileNames(), files);
    EXPECT_EQ(WorkingFolder(), folder);
    EXPECT_EQ(NameBoxText(), "kept.bmp");
    EXPECT_EQ(StatusText(), "Idle");
    EXPECT_TRUE(OnlyLoadSaveShown());

    // Still usable: the parent entry opens.
    const int parent = IndexOf(Doc().loadSaveWindow->folderList->entryPaths(),
        std::filesystem::path(folder).parent_path().string());
    ASSERT_GE(parent, 0);
    DoubleClickAt(list, RowCentre(list, parent));
    EXPECT_EQ(
        Doc().loadSaveWindow->fileList->folder(), std::filesystem::path(folder).parent_path());
    EXPECT_EQ(messages.size(), 1u);
}

// Every way a folder can fail to open, whether the folder list or only the
// file list cannot follow: the message, and each list where that step left
// it.
TEST_F(Browsing, AFolderThatCannotBeOpenedLeavesEachListWhereItsStepLeftIt)
{
    struct Case
    {
        const char* label;
        std::string target;
        const char* reason;
        // Whether the folder list could read the folder (only entering it
        // failed, so that the file list stayed behind).
        bool folderListMoves;
        bool needsNonRoot;
    };
    fs::create_directory(Path("locked"));
    fs::create_directory(Path("unlisted"));
    fs::permissions(Path("locked"), fs::perms::none);
    fs::permissions(Path("unlisted"), fs::perms::owner_read);
    const Case cases[] = {
        { "removed", Path("gone"), "No such file or directory", false, false },
        { "a file", Path("notes.txt"), "Not a directory", false, false },
        { "no permission", Path("locked"), "Permission denied", false, true },
        { "readable but not enterable", Path("unlisted"), "Permission denied", true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.needsNonRoot && geteuid() == 0) {
            std::cout << "[ SKIPPED  ] " << c.label << ": the superuser may enter every folder\n";
            continue;
        }
        messages.clear();
        Doc().loadSaveWindow->openFolder(folder);
        const std::vector<std::string> names = Doc().loadSaveWindow->fileList->fileNames();

        Dispatch([&] { Doc().loadSaveWindow->openFolder(c.target); });

        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages.front(), "Cannot open folder " + c.target + ": " + c.reason);
        EXPECT_EQ(
            Doc().loadSaveWindow->folderList->folder(), c.folderListMoves ? c.target : folder);
        EXPECT_EQ(Doc().loadSaveWindow->fileList->folder(), folder);
        EXPECT_EQ(Doc().loadSaveWindow->fileList->fileNames(), names);
        EXPECT_EQ(WorkingFolder(), folder);
    }
    for (const char* sub : { "locked", "unlisted" })
        fs::permissions(Path(sub), fs::perms::owner_all);
}

} // namespace
