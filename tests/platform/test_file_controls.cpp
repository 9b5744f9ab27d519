// The drive box, the folder list and the file list on their own.

#include "common/window_system.h"
#include "graphics/exceptions.h"
#include "platform/application.h"
#include "platform/file_controls.h"
#include "platform/forms.h"
#include "test_file_controls_mouse.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

namespace fs = std::filesystem;

// The mask has to cover the whole name, so pic.bmpx fails *.bmp. A semicolon separates
// alternatives of which one match is enough, and ? stands for exactly one character: a?.bmp takes
// a1.bmp but not a12.bmp. An empty mask does not match pic.bmp, while * takes even an empty name.
TEST(FileMask, MatchesWildcardsWithoutRegardToCase)
{
    struct Case
    {
        const char* name;
        const char* mask;
        bool matches;
    };
    const Case cases[] = {
        { "pic.bmp", "*.bmp", true },
        { "PIC.BMP", "*.bmp", true },
        { "Pic.Bmp", "*.BMP", true },
        { "a.b.bmp", "*.bmp", true },
        { "x.bmp", "*.bmp", true },
        { "pic.bmpx", "*.bmp", false },
        { "pic.bmp.txt", "*.bmp", false },
        { "picbmp", "*.bmp", false },
        { "bmp", "*.bmp", false },
        { "pic.dib", "*.bmp;*.dib", true },
        { "pic.png", "*.bmp;*.dib", false },
        { "a1.bmp", "a?.bmp", true },
        { "a12.bmp", "a?.bmp", false },
        { "anything", "*", true },
        { "", "*", true },
        { "pic.bmp", "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " / " << c.mask;
}

TEST(Drives, RootComesFirstAndEveryDriveIsAFolder)
{
    Application->Initialize();
    const std::vector<std::string> drives = MountedDrives();
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives.front(), "/");
    for (std::size_t i = 1; i < drives.size(); ++i) {
        EXPECT_LT(drives[i - 1], drives[i]) << "sorted, each once";
        EXPECT_TRUE(fs::is_directory(drives[i])) << drives[i];
        // rfind with position 0 can match only at the start, so a result of 0 means the path
        // begins with that prefix.
        EXPECT_NE(drives[i].rfind("/proc", 0), 0u) << "no pseudo file systems";
        EXPECT_NE(drives[i].rfind("/sys", 0), 0u) << "no pseudo file systems";
    }
    EXPECT_EQ(DriveOf("/"), "/");
}

// A temporary folder, made the working folder for the test and given back
// afterwards, and a form to put controls on.
class FileControls : public ::testing::Test
{
protected:
    // Saves the working folder, which belongs to the whole process, before a test can change it.
    // The new folder is not entered here; a test does that through a file list or
    // fs::current_path.
    void SetUp() override
    {
        start_ = fs::current_path();
        // mkdtemp writes the chosen name over the X characters, so the pattern must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/zentriscal-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        Application->Initialize();
        // Failures that reach the application are collected for the test to compare.
        Application->OnException = [this](const Exception& e) { messages.push_back(e.Message); };
        form = new TForm(Application);
        // Mixed case shows the sort order, .hidden must stay out of the lists, and pics.bmp is a
        // folder whose name fits the file mask.
        for (const char* sub : { "Zeta", "alpha", "Beta", ".hidden", "pics.bmp" })
            fs::create_directory(folder + "/" + sub);
        // alpha has to exist by now, since ofstream creates no folders. The file called bmp has no
        // dot and so fails *.bmp, and inner.bmp lies a level too deep to be listed.
        for (const char* file :
            { "b.bmp", "A.BMP", "c.Bmp", "notes.txt", ".secret.bmp", "bmp", "alpha/inner.bmp" })
            std::ofstream(folder + "/" + file) << "x";
    }

    void TearDown() override
    {
        // The hook captures this fixture and must not outlive it.
        Application->OnException = nullptr;
        // Leaves the temporary folder before it is deleted, so later tests don't run in a working
        // folder that no longer exists.
        fs::current_path(start_);
        std::error_code error;
        // One test takes all rights from Beta, and remove_all may need to open it. The error_code
        // overloads keep a missing folder from throwing during the cleanup.
        fs::permissions(folder + "/Beta", fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(folder, error);
        // The form's window goes; its controls' objects stay behind, unused.
        delete form;
    }

    // Absolute path without a trailing slash, the form in which the tests expect Directory() to
    // report it.
    std::string folder;
    std::vector<std::string> messages;
    TForm* form = nullptr;

private:
    fs::path start_;
};

TEST_F(FileControls, FileListShowsMatchingFilesByNameAndEntersTheFolder)
{
    auto* files = new TFileListBox(form);
    EXPECT_EQ(files->Directory(), fs::current_path().string()) << "starts at the working folder";
    files->SetMask("*.bmp");

    // The detour through alpha must be resolved: the list reports the plain folder path, and the
    // working folder of the process follows.
    files->SetDirectory(folder + "/alpha/..");

    EXPECT_EQ(files->Directory(), folder);
    EXPECT_EQ(fs::current_path().string(), folder);
    // Sorted without regard to case; no folders, no hidden files.
    const std::vector<std::string> expected = { "A.BMP", "b.bmp", "c.Bmp" };
    // Left out are notes.txt and bmp by the mask, .secret.bmp as hidden and pics.bmp as a folder.
    EXPECT_EQ(files->Files(), expected);
    EXPECT_EQ(files->ItemIndex(), -1);
    EXPECT_EQ(files->FileName(), "");

    files->SetItemIndex(2);
    EXPECT_EQ(files->FileName(), folder + "/c.Bmp");

    // A new mask takes effect at once, with no further SetDirectory or Update.
    files->SetMask("*.txt");
    EXPECT_EQ(files->Files(), std::vector<std::string> { "notes.txt" });
}

TEST_F(FileControls, FolderListShowsThePathFromTheRootThenTheSubfolders)
{
    auto* folders = new TDirectoryListBox(form);
    int changes = 0;
    folders->OnChange = [&](TObject*) { ++changes; };

    folders->SetDirectory(folder + "/");

    EXPECT_EQ(changes, 1);
    EXPECT_EQ(folders->Directory(), folder);
    std::vector<std::string> expected = { "/" };
    // Grows by one part a round: for /tmp/x it yields /tmp, then /tmp/x, which gives one entry for
    // each folder on the way down.
    std::string path;
    for (const auto& part : fs::path(folder).relative_path())
        expected.push_back(path += "/" + part.string());
    for (const char* sub : { "alpha", "Beta", "pics.bmp", "Zeta" })
        expected.push_back(folder + "/" + sub);
    EXPECT_EQ(folders->EntryPaths(), expected);
    // Each folder of the path one step further in than its parent, the
    // subfolders one step further in than the current folder.
    const std::vector<std::string> entries = folders->Entries();
    ASSERT_EQ(entries.size(), expected.size());
    const auto indent = [](const std::string& entry) { return entry.find_first_not_of(' '); };
    EXPECT_EQ(entries.front(), "/");
    // The last five entries are the current folder and its four subfolders. With the folder
    // directly under /tmp there are 7 entries, so current is 2.
    const std::size_t current = expected.size() - 5;
    for (std::size_t i = 1; i <= current; ++i)
        EXPECT_GT(indent(entries[i]), indent(entries[i - 1])) << entries[i];
    for (std::size_t i = current + 1; i < entries.size(); ++i)
        EXPECT_EQ(indent(entries[i]), indent(entries[current]) + 1) << entries[i];
    EXPECT_EQ(entries.back().substr(indent(entries.back())), "Zeta");

    // Opening the root's entry climbs to the root; opening a folder enters it.
    folders->OpenEntry(0);
    EXPECT_EQ(folders->Directory(), "/");
    EXPECT_EQ(changes, 2);
    folders->SetDirectory(folder);
    // Four from the end is the first subfolder, alpha: index 3 of 7. The SetDirectory before it is
    // needed because opening the root replaced the entries.
    folders->OpenEntry(int(expected.size()) - 4);
    EXPECT_EQ(folders->Directory(), folder + "/alpha");
    EXPECT_EQ(folders->EntryPaths().back(), folder + "/alpha");
}

TEST_F(FileControls, ADrivesCurrentFolderIsTheWorkingFolderOnlyWhenItLiesOnIt)
{
    fs::current_path(folder + "/alpha");
    struct Case
    {
        std::string drive;
        std::string expected;
    };
    // The controls take any folder as a drive's mount point.
    const Case cases[] = {
        { DriveOf(folder), folder + "/alpha" },
        { folder, folder + "/alpha" },
        { folder + "/Zeta", folder + "/Zeta" },
        { folder + "/alpha", folder + "/alpha" },
    };
    // Only Zeta does not contain the working folder, so it alone answers with its own path.
    for (const Case& c : cases) {
        EXPECT_EQ(DriveCurrentFolder(c.drive), c.expected) << c.drive;
        auto* folders = new TDirectoryListBox(form);
        auto* files = new TFileListBox(form);
        folders->SetDrive(c.drive);
        files->SetDrive(c.drive);
        EXPECT_EQ(folders->Directory(), c.expected) << c.drive;
        EXPECT_EQ(files->Directory(), c.expected) << c.drive;
        // A file list that changes folder also changes the working folder, and the next case
        // counts on folder/alpha.
        fs::current_path(folder + "/alpha");
    }
}

// A move to a folder that cannot be read throws a clear message and leaves
// the list (and the working folder) where it was.
TEST_F(FileControls, AFolderThatCannotBeReadLeavesTheListsWhereTheyWere)
{
    struct Case
    {
        const char* label;
        std::string target;
        const char* reason;
        // True where the failure depends on permission bits, which the superuser bypasses.
        bool needsNonRoot;
    };
    fs::remove_all(folder + "/Zeta");
    fs::permissions(folder + "/Beta", fs::perms::none);
    const Case cases[] = {
        { "removed", folder + "/Zeta", "No such file or directory", false },
        { "a file", folder + "/notes.txt", "Not a directory", false },
        { "no permission", folder + "/Beta", "Permission denied", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.needsNonRoot && geteuid() == 0) {
            std::cout << "[ SKIPPED  ] " << c.label << ": the superuser may read every folder\n";
            // Skips this one case; GTEST_SKIP would end the test and drop any cases after it.
            continue;
        }
        auto* folders = new TDirectoryListBox(form);
        auto* files = new TFileListBox(form);
        files->SetMask("*.bmp");
        folders->SetDirectory(folder);
        files->SetDirectory(folder);
        const std::vector<std::string> entries = folders->Entries();
        const std::vector<std::string> names = files->Files();
        int changes = 0;
        // Attached after the successful move above, so a count other than 0 can come only from a
        // failed one.
        folders->OnChange = [&](TObject*) { ++changes; };
        const std::string expected = "Cannot open folder " + c.target + ": " + c.reason;

        // Two lambdas have different types, so both are wrapped in std::function to share one
        // list. The folder list and the file list must fail alike.
        for (const auto& move : { std::function<void()>([&] { folders->SetDirectory(c.target); }),
                 std::function<void()>([&] { files->SetDirectory(c.target); }) }) {
            try {
                move();
                ADD_FAILURE() << "no failure";
            } catch (const FolderReadError& failure) {
                EXPECT_EQ(failure.Message, expected);
            }
        }
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(folders->Directory(), folder);
        EXPECT_EQ(folders->Entries(), entries);
        EXPECT_EQ(files->Directory(), folder);
        EXPECT_EQ(files->Files(), names);
        EXPECT_EQ(fs::current_path().string(), folder);
    }
}

// The folder list's change handler fails (the file list cannot follow): the
// folder list has moved, and the failure is shown once, by whoever moved it.
TEST_F(FileControls, AFailingChangeHandlerReachesWhoeverMovedTheFolderList)
{
    auto* folders = new TDirectoryListBox(form);
    folders->SetBounds(0, 0, 113, 153);
    folders->SetDirectory(folder);
    folders->OnChange = [](TObject*) { throw FolderReadError("the file list cannot follow"); };

    // Called from code, the failure goes to the caller and OnException hears nothing. The double
    // click below has Qt as its caller, so there the failure goes to OnException instead.
    EXPECT_THROW(folders->SetDirectory(folder + "/alpha"), FolderReadError);
    EXPECT_EQ(folders->Directory(), folder + "/alpha");
    EXPECT_TRUE(messages.empty());

    form->Show();
    auto* list = static_cast<QListWidget*>(folders->Widget());
    DoubleClickAt(list, RowCentre(list, 0));
    EXPECT_EQ(folders->Directory(), "/");
    EXPECT_EQ(messages, std::vector<std::string> { "the file list cannot follow" });
    form->Hide();
}

TEST_F(FileControls, MouseDoubleClickOnAFileComesAfterTheClickThatSelectsIt)
{
    auto* files = new TFileListBox(form);
    files->SetBounds(0, 0, 113, 153);
    files->SetMask("*.bmp");
    files->SetDirectory(folder);
    form->Show();
    auto* list = static_cast<QListWidget*>(files->Widget());
    std::vector<std::string> events;
    files->OnClick = [&](TObject*) { events.push_back("click " + files->FileName()); };
    files->OnDblClick = [&](TObject*) { events.push_back("double " + files->FileName()); };

    // The order of Qt's own qtSignals for the same input.
    std::vector<std::string> qtSignals;
    QObject::connect(list, &QListWidget::itemClicked, [&](QListWidgetItem* item) {
        qtSignals.push_back("itemClicked " + item->text().toStdString());
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, [&](QListWidgetItem* item) {
        qtSignals.push_back("itemDoubleClicked " + item->text().toStdString());
    });

    DoubleClickAt(list, RowCentre(list, 1));

    ASSERT_GE(qtSignals.size(), 2u);
    EXPECT_EQ(qtSignals[0], "itemClicked b.bmp");
    EXPECT_EQ(qtSignals[1], "itemDoubleClicked b.bmp");
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "click " + folder + "/b.bmp");
    EXPECT_EQ(events[1], "double " + folder + "/b.bmp");
    // Further clicks may follow the pair, but the double click must be reported once.
    EXPECT_EQ(std::count(events.begin(), events.end(), "double " + folder + "/b.bmp"), 1);

    // A press below the last file keeps the selection and raises nothing; a
    // double click there still raises OnDblClick.
    events.clear();
    const QPoint below(5, list->viewport()->height() - 2);
    // Guards the premise that no row reaches the bottom edge, which depends on the height of the
    // font.
    ASSERT_FALSE(list->indexAt(below).isValid());
    ClickAt(list, below);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(files->ItemIndex(), 1);
    DoubleClickAt(list, below);
    // The file name comes from the selection, still row 1, and not from the place under the mouse.
    EXPECT_EQ(events, std::vector<std::string> { "double " + folder + "/b.bmp" });

    // Keys that move the selection raise OnClick.
    events.clear();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // Sent straight to the list, so keyboard focus plays no part. The selection goes from row 1 to
    // row 2.
    QCoreApplication::sendEvent(list, &down);
    EXPECT_EQ(events, std::vector<std::string> { "click " + folder + "/c.Bmp" });
    form->Hide();
}

TEST_F(FileControls, FolderListOpensAnEntryOnDoubleClickOnly)
{
    auto* folders = new TDirectoryListBox(form);
    folders->SetBounds(0, 0, 113, 153);
    folders->SetDirectory(folder);
    form->Show();
    auto* list = static_cast<QListWidget*>(folders->Widget());
    const int alpha = int(folders->EntryPaths().size()) - 4;
    ASSERT_EQ(folders->EntryPaths()[std::size_t(alpha)], folder + "/alpha");

    ClickAt(list, RowCentre(list, alpha));
    EXPECT_EQ(folders->Directory(), folder);
    DoubleClickAt(list, RowCentre(list, alpha));
    EXPECT_EQ(folders->Directory(), folder + "/alpha");
    EXPECT_TRUE(messages.empty());
    form->Hide();
}

TEST_F(FileControls, DriveBoxRaisesOnChangeOnlyForAnotherDrive)
{
    auto* drives = new TDriveComboBox(form);
    EXPECT_EQ(drives->Drives(), MountedDrives());
    EXPECT_EQ(drives->Drive(), DriveOf(fs::current_path().string()));
    int changes = 0;
    drives->OnChange = [&](TObject*) { ++changes; };
    auto* box = static_cast<QComboBox*>(drives->Widget());

    drives->SetDrive("/");
    EXPECT_EQ(drives->Drive(), "/");
    EXPECT_EQ(changes, 0) << "setting the drive is no choice of the user";
    box->setCurrentIndex(0);
    // Qt emits activated only for a choice by the user, and setCurrentIndex does not cause it, so
    // the test emits it by hand.
    emit box->activated(0);
    EXPECT_EQ(changes, 0) << "the same drive chosen again";
    // A machine with nothing but the root mounted has no other drive to choose.
    if (box->count() > 1) {
        box->setCurrentIndex(1);
        emit box->activated(1);
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(drives->Drive(), drives->Drives()[1]);
    }
}

} // namespace

namespace {

TEST_F(FileControls, UpdateListsTheFolderAgainKeepingTheSelectedFile)
{
    auto* files = new TFileListBox(form);
    files->SetMask("*.bmp");
    files->SetDirectory(folder);
    files->SetItemIndex(1); // b.bmp
    std::ofstream(folder + "/a0.bmp") << "x";
    EXPECT_EQ(files->Files().size(), 3u) << "not read again by itself";

    files->Update();

    // The selection follows the name, not the index: a0.bmp sorts ahead of b.bmp and moves it from
    // 1 to 2.
    EXPECT_EQ(files->Files(), (std::vector<std::string> { "A.BMP", "a0.bmp", "b.bmp", "c.Bmp" }));
    EXPECT_EQ(files->FileName(), folder + "/b.bmp");
}

TEST_F(FileControls, LongFileNamesAreNotCutTheListScrollsSideways)
{
    // 84 characters in a list 113 pixels wide leave little more than one pixel each, so the name
    // can't fit.
    const std::string name = std::string(80, 'k') + ".bmp";
    std::ofstream(folder + "/" + name) << "x";
    auto* files = new TFileListBox(form);
    files->SetBounds(0, 0, 113, 153);
    files->SetMask("*.bmp");
    files->SetDirectory(folder);
    form->Show();
    auto* list = static_cast<QListWidget*>(files->Widget());
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 30000));
    // The range of the scroll bar is settled by layout events that may still be queued.
    PumpMessages();
    EXPECT_EQ(list->textElideMode(), Qt::ElideNone);
    EXPECT_GT(list->horizontalScrollBar()->maximum(), 0);
}

} // namespace
