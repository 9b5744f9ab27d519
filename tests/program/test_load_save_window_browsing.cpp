// Picking a file in the Load/Save window: the drive box, the folder list and
// the file list, linked by the window's change handlers.

#include "platform/file_controls.h"
#include "platform/test_file_controls_mouse.h"
#include "test_load_save_window_fixture.h"

#include <QListWidget>

#include <algorithm>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

std::string WorkingFolder()
{
    return std::filesystem::current_path().string();
}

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
};

TEST_F(Browsing, ControlsStartAtTheWorkingFolder)
{
    const std::string working = WorkingFolder();
    EXPECT_EQ(loadSaveWindow->folderList->Directory(), working);
    EXPECT_EQ(loadSaveWindow->fileList->Directory(), working);
    EXPECT_EQ(loadSaveWindow->driveBox->Drive(), DriveOf(working));
    const std::vector<std::string> drives = loadSaveWindow->driveBox->Drives();
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives.front(), "/");
}

TEST_F(Browsing, ChoosingADriveMovesBothListsToItsCurrentFolder)
{
    // The folder list at the root (which takes the file list along), then
    // the file list, and with it the working folder, in the temporary folder.
    loadSaveWindow->folderList->SetDirectory("/");
    loadSaveWindow->fileList->SetDirectory(folder);
    ASSERT_EQ(WorkingFolder(), folder);
    loadSaveWindow->driveBox->SetDrive(folder);

    Fire(loadSaveWindow->driveBox->OnChange, loadSaveWindow->driveBox);

    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(loadSaveWindow->folderList->Directory(), folder);
    EXPECT_EQ(loadSaveWindow->fileList->Directory(), folder);
    EXPECT_EQ(WorkingFolder(), folder);
    const std::vector<std::string> expected = { "A.BMP", "b.bmp", "c.Bmp" };
    EXPECT_EQ(loadSaveWindow->fileList->Files(), expected);
}

TEST_F(Browsing, TheFileListShowsEveryPictureFileItCanReadInAnyLetterCase)
{
    // Their content plays no part in the list.
    for (const char* name : { "d.png", "E.JPG", "f.Jpeg", "g.WEBP", "h.tif", "i.TIFF", "j.gif" })
        WriteTestBmp(Path(name), 2, 2, 6);
    loadSaveWindow->fileList->SetDirectory(folder);
    const std::vector<std::string> expected = { "A.BMP", "b.bmp", "c.Bmp", "d.png", "E.JPG",
        "f.Jpeg", "g.WEBP", "h.tif", "i.TIFF", "j.gif" };
    EXPECT_EQ(loadSaveWindow->fileList->Files(), expected);
}

TEST_F(Browsing, OpeningAFolderMovesTheFileListAndTheWorkingFolder)
{
    OpenWindow();
    loadSaveWindow->folderList->SetDirectory(folder);
    EXPECT_EQ(loadSaveWindow->fileList->Directory(), folder);
    EXPECT_EQ(WorkingFolder(), folder);

    const std::vector<std::string> paths = loadSaveWindow->folderList->EntryPaths();
    const int sub = IndexOf(paths, folder + "/sub");
    ASSERT_GE(sub, 0);
    EXPECT_EQ(IndexOf(paths, folder + "/folder.bmp") >= 0, true);
    EXPECT_EQ(paths.front(), "/");

    loadSaveWindow->folderList->OpenEntry(sub);

    EXPECT_EQ(loadSaveWindow->folderList->Directory(), folder + "/sub");
    EXPECT_EQ(loadSaveWindow->fileList->Directory(), folder + "/sub");
    EXPECT_EQ(WorkingFolder(), folder + "/sub");
    EXPECT_EQ(loadSaveWindow->fileList->Files(), std::vector<std::string> { "inner.bmp" });
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(OnlyLoadSaveShown());
    EXPECT_EQ(loadSaveWindow->statusLabel->Caption(), "Idle");
}

TEST_F(Browsing, SelectingAFilePutsItsFullNameIntoTheEditBox)
{
    loadSaveWindow->fileList->SetDirectory(folder);
    loadSaveWindow->fileNameBox->SetText("typed.bmp");
    loadSaveWindow->fileList->SetItemIndex(1);
    Fire(loadSaveWindow->fileList->OnClick, loadSaveWindow->fileList);
    EXPECT_EQ(loadSaveWindow->fileNameBox->Text(), folder + "/b.bmp");

    // With no file selected the name is emptied.
    loadSaveWindow->fileList->SetItemIndex(-1);
    Fire(loadSaveWindow->fileList->OnClick, loadSaveWindow->fileList);
    EXPECT_EQ(loadSaveWindow->fileNameBox->Text(), "");
}

TEST_F(Browsing, MouseDoubleClickOnAnUnselectedFileSelectsAndLoadsIt)
{
    OpenWindow();
    loadSaveWindow->folderList->SetDirectory(folder);
    loadSaveWindow->fileNameBox->SetText("typed");
    auto* list = static_cast<QListWidget*>(loadSaveWindow->fileList->Widget());
    ASSERT_EQ(loadSaveWindow->fileList->ItemIndex(), -1);
    std::vector<std::string> order;
    const TNotifyEvent click = loadSaveWindow->fileList->OnClick;
    const TNotifyEvent doubleClick = loadSaveWindow->fileList->OnDblClick;
    loadSaveWindow->fileList->OnClick = [&](TObject* sender) {
        order.push_back("click " + loadSaveWindow->fileNameBox->Text());
        click(sender);
    };
    loadSaveWindow->fileList->OnDblClick = [&](TObject* sender) {
        order.push_back("double click " + loadSaveWindow->fileNameBox->Text());
        doubleClick(sender);
    };

    DoubleClickAt(list, RowCentre(list, 2));
    ASSERT_TRUE(FinishFileJobs());

    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "click typed");
    EXPECT_EQ(order[1], "double click " + folder + "/c.Bmp");
    EXPECT_EQ(std::count_if(order.begin(), order.end(),
                  [](const std::string& o) { return o.rfind("double click", 0) == 0; }),
        1);
    EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages.front());
    EXPECT_EQ(loadSaveWindow->fileNameBox->Text(), folder + "/c.Bmp");
    EXPECT_TRUE(HoldsPattern(shared.mainWindow->sourceImage->Picture().Bitmap(), 8, 5, 3));
    EXPECT_TRUE(OnlyMainShown());
    EXPECT_EQ(loadSaveWindow->statusLabel->Caption(), "Idle!!");
}

// Folders that cannot be read: the move is refused with a message, and both
// lists stay usable where they were.
TEST_F(Browsing, AFolderThatCannotBeReadIsReportedAndTheListsStay)
{
    OpenWindow();
    loadSaveWindow->folderList->SetDirectory(folder);
    loadSaveWindow->fileNameBox->SetText("kept.bmp");
    const std::vector<std::string> entries = loadSaveWindow->folderList->Entries();
    const std::vector<std::string> files = loadSaveWindow->fileList->Files();
    const int sub = IndexOf(loadSaveWindow->folderList->EntryPaths(), folder + "/sub");
    ASSERT_GE(sub, 0);
    std::filesystem::remove_all(Path("sub"));

    // Opened as the user opens it: a double click on the entry.
    auto* list = static_cast<QListWidget*>(loadSaveWindow->folderList->Widget());
    DoubleClickAt(list, RowCentre(list, sub));

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(DisplayedMessage(messages.front()),
        "Cannot open folder " + folder + "/sub: No such file or directory.");
    EXPECT_EQ(loadSaveWindow->folderList->Directory(), folder);
    EXPECT_EQ(loadSaveWindow->folderList->Entries(), entries);
    EXPECT_EQ(loadSaveWindow->fileList->Directory(), folder);
    EXPECT_EQ(loadSaveWindow->fileList->Files(), files);
    EXPECT_EQ(WorkingFolder(), folder);
    EXPECT_EQ(loadSaveWindow->fileNameBox->Text(), "kept.bmp");
    EXPECT_EQ(loadSaveWindow->statusLabel->Caption(), "Idle");
    EXPECT_TRUE(OnlyLoadSaveShown());

    // Still usable: the parent entry opens.
    const int parent = IndexOf(loadSaveWindow->folderList->EntryPaths(),
        std::filesystem::path(folder).parent_path().string());
    ASSERT_GE(parent, 0);
    loadSaveWindow->folderList->OpenEntry(parent);
    EXPECT_EQ(loadSaveWindow->fileList->Directory(), std::filesystem::path(folder).parent_path());
    EXPECT_EQ(messages.size(), 1u);
}

} // namespace
