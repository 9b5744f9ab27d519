// The file system as the Load/Save window browses it: masks, drives and a
// drive's current folder.

#include "platform/application.h"
#include "windows/folder_browsing.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace zentriscal;

namespace {

namespace fs = std::filesystem;

// These tests call the browsing functions directly, without a window, and compare their answers
// with tables or with the machine's real file system. The masks and the path joining need nothing
// but their arguments, while the drive tests depend on what is mounted and on the process's
// working folder. The one test that changes the working folder puts it back before it ends.
TEST(FileMask, MatchesWildcardsWithoutRegardToCase)
{
    struct Case
    {
        const char* name;
        const char* mask;
        bool matches;
    };
    // The dot must be matched too, so "bmp" fails "*.bmp". A question mark takes exactly one
    // character, a semicolon separates alternatives, and an empty mask matches nothing, though "*"
    // matches even an empty name.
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
    StartApplication();
    const std::vector<std::string> drives = MountedDrives();
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives.front(), "/");
    // Each drive is compared with the one before it, and strictly less rules out duplicates as
    // well as disorder.
    for (std::size_t i = 1; i < drives.size(); ++i) {
        EXPECT_LT(drives[i - 1], drives[i]) << "sorted, each once";
        EXPECT_TRUE(fs::is_directory(drives[i])) << drives[i];
        // Searching backwards from position 0 can find the text only at the very start, so 0 means
        // the path begins with it.
        EXPECT_NE(drives[i].rfind("/proc", 0), 0u) << "no pseudo file systems";
        EXPECT_NE(drives[i].rfind("/sys", 0), 0u) << "no pseudo file systems";
    }
    EXPECT_EQ(DriveOf("/"), "/");
}

TEST(Drives, ADrivesCurrentFolderIsTheWorkingFolderOnlyWhenItLiesOnIt)
{
    // The working folder belongs to the whole process, so later tests would inherit a changed one.
    const fs::path start = fs::current_path();
    std::string pattern
        = (std::filesystem::temp_directory_path() / "zentriscal-drives-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern;
    for (const char* sub : { "alpha", "Zeta" })
        fs::create_directory(folder + "/" + sub);
    fs::current_path(folder + "/alpha");
    struct Case
    {
        std::string drive;
        std::string expected;
    };
    // Any folder stands for a drive's mount point here.
    const Case cases[] = {
        { DriveOf(folder), folder + "/alpha" },
        { folder, folder + "/alpha" },
        { folder + "/", folder + "/alpha" },
        { folder + "/Zeta", folder + "/Zeta" },
        { folder + "/alpha", folder + "/alpha" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DriveCurrentFolder(c.drive), c.expected) << c.drive;
    // Left before it is removed, so the process never stands in a deleted folder.
    fs::current_path(start);
    fs::remove_all(folder);
}

TEST(FolderNames, AFileInAFolderIsNamedWithOneSlash)
{
    EXPECT_EQ(FileInFolder("/tmp", "a.bmp"), "/tmp/a.bmp");
    // The root already ends in a slash, so plain joining would give two.
    EXPECT_EQ(FileInFolder("/", "a.bmp"), "/a.bmp");
    EXPECT_EQ(AbsoluteFolder("/tmp/x/../"), "/tmp");
    EXPECT_EQ(AbsoluteFolder("/"), "/");
}

} // namespace
