// Loading and saving picture files by name, as the Load/Save window does it:
// the extension rule, the messages the user is shown, a failed load leaving
// the picture alone, and saves that never destroy the file they replace.

#include "common/failure_message.h"
#include "common/tiny_file_system.h"
#include "graphics/bmp_codec.h"
#include "graphics/bmp_test_files.h"
#include "graphics/exceptions.h"
#include "graphics/picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zentriscal {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::LoadFailure;
using test::SaveFailure;
using test::ScratchFolder;
using test::TinyFileSystem;

// A small picture file: 3 x 2, 24 bits.
Bytes SmallBmp()
{
    // Three pixels of three bytes are 9, padded to 12 per row, which makes 24 bytes of pixels for
    // the two rows.
    test::BmpBuilder file;
    file.width = 3;
    file.height = 2;
    file.pixels = Bytes(24, 0x80);
    return file.Build();
}

// Runs in the given folder and returns to the folder it started in.
class InFolder
{
public:
    // The old folder is stored by the initialiser, before the body changes it; the destructor
    // needs it to get back. The current folder belongs to the whole process, so it must not stay
    // changed for later tests.
    explicit InFolder(const fs::path& folder)
        : previous_(fs::current_path())
    {
        fs::current_path(folder);
    }
    ~InFolder() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

TEST(BmpFiles, ExtensionIsComparedWithoutRegardToCase)
{
    ScratchFolder folder;
    // Upper, lower and mixed case must all lead to the BMP reader. An empty string from
    // LoadFailure means that the load succeeded.
    for (const char* name : { "pic.bmp", "PIC.BMP", "Pic.Bmp" }) {
        SCOPED_TRACE(name);
        test::WriteAll(folder / name, SmallBmp());
        // A new picture in each pass, so that the size checked below cannot be left over from the
        // name before.
        HeldPicture picture;
        EXPECT_EQ(LoadFailure(picture, folder / name), "");
        EXPECT_EQ(picture.Width(), 3);
        EXPECT_EQ(picture.Height(), 2);
    }
}

TEST(BmpFiles, NameWithoutFolderIsReadFromTheCurrentFolder)
{
    ScratchFolder folder;
    test::WriteAll(folder / "pic.bmp", SmallBmp());
    // Declared after the scratch folder and therefore destroyed first: the process has left the
    // folder by the time ScratchFolder's destructor runs.
    InFolder here(folder.Path());
    HeldPicture picture;
    EXPECT_EQ(LoadFailure(picture, "pic.bmp"), "");
    EXPECT_EQ(picture.Width(), 3);
}

TEST(BmpFiles, LoadFailuresGiveTheUsersMessagesAndLeaveThePictureAsItWas)
{
    ScratchFolder folder;
    // Sixteen bytes, enough for a 14-byte file header, so the wrong first two letters are what is
    // reported. The next file begins with a correct BM but is too short, which gives a read error
    // instead.
    test::WriteAll(folder / "text.bmp",
        Bytes { 'J', 'u', 's', 't', ' ', 's', 'o', 'm', 'e', ' ', 't', 'e', 'x', 't', '.', '\n' });
    test::WriteAll(folder / "tiny.bmp", Bytes { 'B', 'M', 1, 2, 3 });
    const Bytes whole = SmallBmp();
    // Ends 16 bytes after the file header, part of the way into the header that follows.
    test::WriteAll(folder / "cut-header.bmp", Bytes(whole.begin(), whole.begin() + 30));
    // The last row has 12 bytes. Losing 9 takes the filler and two of its three pixels, more than
    // the missing padding that the reader tolerates.
    test::WriteAll(folder / "cut-pixels.bmp", Bytes(whole.begin(), whole.end() - 9));
    // The contents are a valid bitmap, so only the name can be the cause of the refusal.
    test::WriteAll(folder / "result.txt", whole);
    // Has the right extension but is no regular file, so it gets past the extension rule and fails
    // on opening.
    fs::create_directory(folder.Path() / "folder.bmp");

    const std::string missing = folder / "missing.bmp";
    // Pairs of a file name and the message expected for it. Several names with a wrong extension
    // do not exist on disk, yet they report the extension: that rule is applied before a file is
    // opened.
    test::ExpectFailedLoadsLeaveThePicture({
        { "", "Unknown picture file extension (.)" },
        { folder / "result.txt", "Unknown picture file extension (.txt)" },
        { folder / "picture", "Unknown picture file extension (.)" },
        // A "." in a folder's name is no extension.
        { folder / "some.bmp/picture", "Unknown picture file extension (.)" },
        { missing, "Cannot open file " + missing },
        { folder / "folder.bmp", "Cannot open file " + (folder / "folder.bmp") },
        { folder / "text.bmp", "Bitmap image is not valid" },
        { folder / "tiny.bmp", "Stream read error" },
        { folder / "cut-header.bmp", "Stream read error" },
        { folder / "cut-pixels.bmp", "Stream read error" },
    });
}

TEST(BmpFiles, SaveWritesABitmapUnderExactlyTheNameGiven)
{
    ScratchFolder folder;
    HeldPicture picture;
    auto bitmap = std::make_unique<Image>(6, 5);
    test::FillPattern(*bitmap);
    // SetBitmap takes over the picture it is given, so it gets a copy and the original stays here
    // for the comparison.
    picture.SetBitmap(std::make_unique<Image>(*bitmap));
    // A name without an extension names no other format: a bitmap, as ever.
    for (const char* name : { "result.bmp", "RESULT.BMP", "result" }) {
        SCOPED_TRACE(name);
        picture.SaveToFile(folder / name);
        EXPECT_TRUE(test::SamePixels(*ReadBmpFile(folder / name), *bitmap));
    }
    // Three files and no more: no extension was appended to "result", and no temporary file
    // remains. Capitals sort before small letters in this list.
    EXPECT_EQ(folder.Names(), (std::vector<std::string> { "RESULT.BMP", "result", "result.bmp" }));
}

TEST(BmpFiles, SaveUnderAnExtensionNoFormatWritesIsRefusedAndWritesNothing)
{
    ScratchFolder folder;
    test::WriteAll(folder / "kept.xyz", Bytes(10, 'x'));
    HeldPicture picture;
    picture.SetBitmap(std::make_unique<Image>(6, 5));
    // A new name, an existing file and a folder that does not exist all give the same message, so
    // the extension is judged before the disk is touched.
    for (const char* name : { "result.xyz", "kept.xyz", "no-such-folder/result.xyz" }) {
        SCOPED_TRACE(name);
        const std::string message = SaveFailure(picture, folder / name);
        // rfind with position 0 looks for a match only at the start, which makes this a test for
        // the prefix. The list of extensions after it may grow; only .bmp is required to be in it.
        EXPECT_EQ(message.rfind("Cannot save a picture as .xyz: the file name must end in ", 0), 0u)
            << message;
        EXPECT_NE(message.find(".bmp"), std::string::npos) << message;
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string> { "kept.xyz" });
    EXPECT_EQ(test::ReadAll(folder / "kept.xyz"), Bytes(10, 'x'));
}

TEST(BmpFiles, SaveOfAnEmptyPictureWritesNothing)
{
    ScratchFolder folder;
    HeldPicture picture;
    // Nothing to save is not an error: the message is empty and no file appears.
    EXPECT_EQ(SaveFailure(picture, folder / "nothing.bmp"), "");
    EXPECT_TRUE(folder.Names().empty());
}

TEST(BmpFiles, SaveReplacesAnExistingFileKeepingItsPermissions)
{
    ScratchFolder folder;
    const std::string name = folder / "kept.bmp";
    test::WriteAll(name, Bytes(100, 'x'));
    // Differs from the 0644 that a new file gets under the common umask 022, so a replacement that
    // lost the old mode would be noticed.
    ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
    Image bitmap(4, 4);
    test::FillPattern(bitmap);
    WriteBmpFile(bitmap, name);
    struct stat status;
    ASSERT_EQ(::stat(name.c_str(), &status), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also carries.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_TRUE(test::SamePixels(*ReadBmpFile(name), bitmap));
    EXPECT_EQ(folder.Names(), std::vector<std::string> { "kept.bmp" });
}

TEST(BmpFiles, NewFileGetsTheUsualPermissions)
{
    ScratchFolder folder;
    // A new file starts from 0666, and taking away 027 leaves the 0640 expected below. The umask
    // holds for the whole process, so it is put back right after the write.
    const mode_t previous = ::umask(027);
    WriteBmpFile(Image(2, 2), folder / "new.bmp");
    ::umask(previous);
    struct stat status;
    ASSERT_EQ(::stat((folder / "new.bmp").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(BmpFiles, SaveThroughALinkReplacesTheFileItNames)
{
    ScratchFolder folder;
    fs::create_directory(folder.Path() / "real");
    test::WriteAll(folder / "real/picture.bmp", Bytes(10, 'x'));
    // The target is relative to the folder that holds the link, not to the current one.
    fs::create_symlink("real/picture.bmp", folder.Path() / "link.bmp");
    Image bitmap(3, 3);
    test::FillPattern(bitmap);
    WriteBmpFile(bitmap, folder / "link.bmp");
    // Renaming a finished file onto the link's own name would replace the link and leave the real
    // picture old. Both this check and the next are needed to rule that out.
    EXPECT_TRUE(fs::is_symlink(folder.Path() / "link.bmp"));
    EXPECT_TRUE(test::SamePixels(*ReadBmpFile(folder / "real/picture.bmp"), bitmap));
}

TEST(BmpFiles, SaveThatCannotCreateTheFileSaysSo)
{
    ScratchFolder folder;
    fs::create_directory(folder.Path() / "taken");
    HeldPicture picture;
    picture.SetBitmap(std::make_unique<Image>(2, 2));
    const std::string noFolder = folder / "no-such-folder/out.bmp";
    const std::string aFolder = folder / "taken";
    // An empty name and a name without an extension count as bitmaps, so these cases get past the
    // extension rule and fail when the file is created.
    EXPECT_EQ(SaveFailure(picture, ""), "Cannot create file ");
    EXPECT_EQ(SaveFailure(picture, noFolder), "Cannot create file " + noFolder);
    EXPECT_EQ(SaveFailure(picture, aFolder), "Cannot create file " + aFolder);
    EXPECT_EQ(SaveFailure(picture, aFolder + "/"), "Cannot create file " + aFolder + "/");
    // Failed saves must leave nothing behind, neither beside the folder nor inside it.
    EXPECT_EQ(folder.Names(), std::vector<std::string> { "taken" });
    EXPECT_TRUE(fs::is_empty(folder.Path() / "taken"));
}

TEST(BmpFiles, SaveIntoAFolderWithoutWritePermissionCannotCreateTheFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "Running as root, whom permissions do not stop from writing";
    ScratchFolder folder;
    const std::string locked = folder / "locked";
    fs::create_directory(locked);
    // Reading and entering stay allowed, but no entry can be added. The mode is opened again at
    // the end so that the folder can be cleared away.
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    const std::string name = locked + "/out.bmp";
    HeldPicture picture;
    picture.SetBitmap(std::make_unique<Image>(2, 2));
    EXPECT_EQ(SaveFailure(picture, name), "Cannot create file " + name);
    ::chmod(locked.c_str(), 0755);
}

TEST(BmpFiles, SaveOntoAFullDiskFailsAndLeavesTheOldFileUntouched)
{
    ScratchFolder folder;
    // Mounted inside the scratch folder and declared after it, so it is destroyed first.
    TinyFileSystem disk(folder.Path() / "disk");
    if (!disk.Mounted())
        GTEST_SKIP() << "Cannot mount a small tmpfs (" << disk.Reason()
                     << "); the full-disk case needs that permission";
    const std::string name = folder / "disk/picture.bmp";
    const Bytes old = SmallBmp();
    test::WriteAll(name, old);

    HeldPicture picture;
    // 200 * 200 * 3 is 120,000 bytes of pixels, more than the small disk can take, so the save
    // fails while writing and not while creating the file.
    picture.SetBitmap(std::make_unique<Image>(200, 200)); // 120 KB as a file
    EXPECT_EQ(SaveFailure(picture, name), "Stream write error");
    // The old bytes must survive in full, which rules out writing directly over the existing file.
    EXPECT_EQ(test::ReadAll(name), old);
    // Lists the small disk itself, since a half-written file left there would also keep its space
    // occupied.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Path() / "disk"))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string> { "picture.bmp" })
        << "a temporary file was left behind";

    // A picture that fits is saved there.
    picture.SetBitmap(std::make_unique<Image>(20, 20));
    // Uses the same disk after the failure. At 54 + 1200 bytes the picture fits, and saving it
    // shows that neither the disk nor the picture object was left unusable.
    EXPECT_EQ(SaveFailure(picture, name), "");
    EXPECT_EQ(ReadBmpFile(name)->Width(), 20);
}

} // namespace
} // namespace zentriscal
