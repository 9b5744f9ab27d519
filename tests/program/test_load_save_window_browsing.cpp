// Picking a file in the Load/Save window: the drive box, the folder list and
// the file list, linked by the window's change handlers.

#include "file_controls.h"
#include "platform/test_file_controls_mouse.h"
#include "test_load_save_window_fixture.h"

#include <QListWidget>

#include <algorithm>

using namespace zentriscal;
using namespace zentriscal::testing;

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

class Browsing : public LoadSaveWindow
{
public:
    void SetUp() override
    {
        LoadSaveWindow::SetUp();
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
    EXPECT_EQ(Form2->DirectoryListBox1->Directory(), working);
    EXPECT_EQ(Form2->FileListBox1->Directory(), working);
    EXPECT_EQ(Form2->DriveComboBox1->Drive(), DriveOf(working));
    const std::vector<std::string> drives = Form2->DriveComboBox1->Drives();
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives.front(), "/");
}

TEST_F(Browsing, ChoosingADriveMovesBothListsToItsCurrentFolder)
{
    // The folder list at the root (which takes the file list along), then
    // the file list, and with it the working folder, in the temporary folder.
    Form2->DirectoryListBox1->SetDirectory("/");
    Form2->FileListBox1->SetDirectory(folder);
    ASSERT_EQ(WorkingFolder(), folder);
    Form2->DriveComboBox1->SetDrive(folder);

    Fire(Form2->DriveComboBox1->OnChange, Form2->DriveComboBox1);

    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Form2->DirectoryListBox1->Directory(), folder);
    EXPECT_EQ(Form2->FileListBox1->Directory(), folder);
    EXPECT_EQ(WorkingFolder(), folder);
    const std::vector<std::string> expected = { "A.BMP", "b.bmp", "c.Bmp" };
    EXPECT_EQ(Form2->FileListBox1->Files(), expected);
}

TEST_F(Browsing, TheFileListShowsEveryPictureFileItCanReadInAnyLetterCase)
{
    // Their content plays no part in the list.
    for (const char* name : { "d.png", "E.JPG", "f.Jpeg", "g.WEBP", "h.tif", "i.TIFF", "j.gif" })
        WriteTestBmp(Path(name), 2, 2, 6);
    Form2->FileListBox1->SetDirectory(folder);
    const std::vector<std::string> expected = { "A.BMP", "b.bmp", "c.Bmp", "d.png", "E.JPG",
        "f.Jpeg", "g.WEBP", "h.tif", "i.TIFF", "j.gif" };
    EXPECT_EQ(Form2->FileListBox1->Files(), expected);
}

TEST_F(Browsing, OpeningAFolderMovesTheFileListAndTheWorkingFolder)
{
    OpenWindow();
    Form2->DirectoryListBox1->SetDirectory(folder);
    EXPECT_EQ(Form2->FileListBox1->Directory(), folder);
    EXPECT_EQ(WorkingFolder(), folder);

    const std::vector<std::string> paths = Form2->DirectoryListBox1->EntryPaths();
    const int sub = IndexOf(paths, folder + "/sub");
    ASSERT_GE(sub, 0);
    EXPECT_EQ(IndexOf(paths, folder + "/folder.bmp") >= 0, true);
    EXPECT_EQ(paths.front(), "/");

    Form2->DirectoryListBox1->OpenEntry(sub);

    EXPECT_EQ(Form2->DirectoryListBox1->Directory(), folder + "/sub");
    EXPECT_EQ(Form2->FileListBox1->Directory(), folder + "/sub");
    EXPECT_EQ(WorkingFolder(), folder + "/sub");
    EXPECT_EQ(Form2->FileListBox1->Files(), std::vector<std::string> { "inner.bmp" });
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(OnlyLoadSaveShown());
    EXPECT_EQ(Form2->Label1->Caption(), "Idle");
}

TEST_F(Browsing, SelectingAFilePutsItsFullNameIntoTheEditBox)
{
    Form2->FileListBox1->SetDirectory(folder);
    Form2->Edit1->SetText("typed.bmp");
    Form2->FileListBox1->SetItemIndex(1);
    Fire(Form2->FileListBox1->OnClick, Form2->FileListBox1);
    EXPECT_EQ(Form2->Edit1->Text(), folder + "/b.bmp");

    // With no file selected the name is emptied.
    Form2->FileListBox1->SetItemIndex(-1);
    Fire(Form2->FileListBox1->OnClick, Form2->FileListBox1);
    EXPECT_EQ(Form2->Edit1->Text(), "");
}

TEST_F(Browsing, MouseDoubleClickOnAnUnselectedFileSelectsAndLoadsIt)
{
    OpenWindow();
    Form2->DirectoryListBox1->SetDirectory(folder);
    Form2->Edit1->SetText("typed");
    auto* list = static_cast<QListWidget*>(Form2->FileListBox1->Widget());
    ASSERT_EQ(Form2->FileListBox1->ItemIndex(), -1);
    std::vector<std::string> order;
    const TNotifyEvent click = Form2->FileListBox1->OnClick;
    const TNotifyEvent doubleClick = Form2->FileListBox1->OnDblClick;
    Form2->FileListBox1->OnClick = [&](TObject* sender) {
        order.push_back("click " + Form2->Edit1->Text());
        click(sender);
    };
    Form2->FileListBox1->OnDblClick = [&](TObject* sender) {
        order.push_back("double click " + Form2->Edit1->Text());
        doubleClick(sender);
    };

    DoubleClickAt(list, RowCentre(list, 2));

    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "click typed");
    EXPECT_EQ(order[1], "double click " + folder + "/c.Bmp");
    EXPECT_EQ(std::count_if(order.begin(), order.end(),
                  [](const std::string& o) { return o.rfind("double click", 0) == 0; }),
        1);
    EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages.front());
    EXPECT_EQ(Form2->Edit1->Text(), folder + "/c.Bmp");
    EXPECT_TRUE(HoldsPattern(shared.Form1->Image1->Picture().Bitmap(), 8, 5, 3));
    EXPECT_TRUE(OnlyMainShown());
    EXPECT_EQ(Form2->Label1->Caption(), "Idle!!");
}

// Folders that cannot be read: the move is refused with a message, and both
// lists stay usable where they were.
TEST_F(Browsing, AFolderThatCannotBeReadIsReportedAndTheListsStay)
{
    OpenWindow();
    Form2->DirectoryListBox1->SetDirectory(folder);
    Form2->Edit1->SetText("kept.bmp");
    const std::vector<std::string> entries = Form2->DirectoryListBox1->Entries();
    const std::vector<std::string> files = Form2->FileListBox1->Files();
    const int sub = IndexOf(Form2->DirectoryListBox1->EntryPaths(), folder + "/sub");
    ASSERT_GE(sub, 0);
    std::filesystem::remove_all(Path("sub"));

    // Opened as the user opens it: a double click on the entry.
    auto* list = static_cast<QListWidget*>(Form2->DirectoryListBox1->Widget());
    DoubleClickAt(list, RowCentre(list, sub));

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(DisplayedMessage(messages.front()),
        "Cannot open folder " + folder + "/sub: No such file or directory.");
    EXPECT_EQ(Form2->DirectoryListBox1->Directory(), folder);
    EXPECT_EQ(Form2->DirectoryListBox1->Entries(), entries);
    EXPECT_EQ(Form2->FileListBox1->Directory(), folder);
    EXPECT_EQ(Form2->FileListBox1->Files(), files);
    EXPECT_EQ(WorkingFolder(), folder);
    EXPECT_EQ(Form2->Edit1->Text(), "kept.bmp");
    EXPECT_EQ(Form2->Label1->Caption(), "Idle");
    EXPECT_TRUE(OnlyLoadSaveShown());

    // Still usable: the parent entry opens.
    const int parent = IndexOf(Form2->DirectoryListBox1->EntryPaths(),
        std::filesystem::path(folder).parent_path().string());
    ASSERT_GE(parent, 0);
    Form2->DirectoryListBox1->OpenEntry(parent);
    EXPECT_EQ(Form2->FileListBox1->Directory(), std::filesystem::path(folder).parent_path());
    EXPECT_EQ(messages.size(), 1u);
}

} // namespace
