// Saving pictures in the format that the name's extension names: every
// writable format loads back (lossless ones exactly) and is read by
// ImageMagick as written; extensions and sizes that cannot be written are
// refused before anything is written; every format is saved the safe way.

#include "common/failure_message.h"
#include "common/fifo_reader.h"
#include "common/tiny_file_system.h"
#include "graphics/exceptions.h"
#include "graphics/picture.h"
#include "imageio/picture_io.h"
#include "imageio/picture_test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace zentriscal {
namespace {

using test::Bytes;
using test::Convert;
using test::LoadFailure;
using test::MagickDecode;
using test::SameWithin;
using test::SaveFailure;
using test::ScratchFolder;

// Tail of the refusal message, compared as a whole below, so the order and punctuation here must
// match what the saver produces.
const char* const kWritable = ".bmp, .jpeg, .jpg, .png, .tif, .tiff or .webp";

// A picture with something of everything: smooth runs, sharp edges, noise.
Image TestPicture(int width, int height)
{
    // The fixed seed makes each call with the same size give the same pixels.
    Image bitmap(width, height);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Red grows with x and green with y, dividing after the multiplication: at width 61
            // the last column gives 60 * 255 / 61 = 250. Blue wraps to 0 once x + y reaches 128,
            // which puts sharp edges into larger pictures.
            const std::uint32_t smooth = std::uint32_t(x * 255 / width) << 16
                | std::uint32_t(y * 255 / height) << 8 | std::uint32_t((x + y) * 2 & 0xFF);
            // Integer arithmetic: at width 61 the bound is 45, so noise starts at column 46.
            const bool noisy = x > width * 3 / 4;
            bitmap.ScanLine(y)[x] = Canvas::kOpaque | (noisy ? random() & 0xFFFFFF : smooth);
        }
    return bitmap;
}

// The picture gets its own copy of the bitmap, so the caller can still compare its original with
// what was saved.
std::unique_ptr<HeldPicture> PictureOf(const Image& bitmap)
{
    auto picture = std::make_unique<HeldPicture>();
    picture->SetBitmap(std::make_unique<Image>(bitmap));
    return picture;
}

struct SaveCase
{
    // Serves as the file name to save under, so its extension picks the format, and as the source
    // of the test's label.
    const char* name;
    std::string signature; // the file's first bytes
    bool lossless;
};

// GoogleTest finds this by argument-dependent lookup and prints the file name for a parameter
// instead of its raw bytes.
void PrintTo(const SaveCase& c, std::ostream* out)
{
    *out << c.name;
}

class SavedFormat : public ::testing::TestWithParam<SaveCase>
{
};

TEST_P(SavedFormat, LoadsBackAndIsReadByImageMagickAsWritten)
{
    const SaveCase& c = GetParam();
    ScratchFolder folder;
    const Image picture = TestPicture(61, 37);
    const std::string file = folder / c.name;
    ASSERT_EQ(SaveFailure(*PictureOf(picture), file), "");
    // Exactly one name means that no temporary file stayed behind; checked before the decoder is
    // handed the same folder.
    EXPECT_EQ(folder.Names(), std::vector<std::string> { c.name });
    const Bytes bytes = test::ReadAll(file);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + c.signature.size()), c.signature);

    HeldPicture loaded;
    ASSERT_EQ(LoadFailure(loaded, file), "");
    const Image* loadedBitmap = loaded.Bitmap();
    ASSERT_NE(loadedBitmap, nullptr);
    const std::unique_ptr<Image> magick = MagickDecode(file, folder.Path());
    if (c.lossless) {
        // Both readings are held against the source with no tolerance, so an error shared by this
        // program's writer and reader would still show in ImageMagick's result.
        EXPECT_TRUE(SameWithin(loadedBitmap, &picture, 0));
        EXPECT_TRUE(SameWithin(magick.get(), &picture, 0));
    } else {
        // A lossy file has no exact pixels to expect, so the two decoders are held against each
        // other first, with a little room for differences in rounding.
        EXPECT_TRUE(SameWithin(loadedBitmap, magick.get(), 2));
        // Quality 92 keeps the smooth part (its blocks of 8 x 8 pixels clear
        // of the noise) close.
        Image smooth(40, 37);
        Image loadedSmooth(40, 37);
        // Column 46 is the first noisy one and lies in the block of columns 40 to 47, so the five
        // blocks before it, columns 0 to 39, are compared.
        for (int y = 0; y < 37; ++y)
            for (int x = 0; x < 40; ++x) {
                smooth.ScanLine(y)[x] = picture.ScanLine(y)[x];
                loadedSmooth.ScanLine(y)[x] = loadedBitmap->ScanLine(y)[x];
            }
        EXPECT_TRUE(SameWithin(&loadedSmooth, &smooth, 12));
        const test::ToolRun quality
            = test::RunTool(ZENTRISCAL_IDENTIFY, { "-format", "%Q", file }, folder.Path());
        EXPECT_EQ(quality.out, "92");
    }
}

// The TIFF signature needs its explicit length of 4: built from the bare literal, the string would
// end before the zero byte and only three bytes would be compared. The upper-case names check that
// the extension's case does not matter.
INSTANTIATE_TEST_SUITE_P(Extensions, SavedFormat,
    ::testing::Values(SaveCase { "out.png", "\x89PNG\r\n", true },
        SaveCase { "OUT.PNG", "\x89PNG\r\n", true }, SaveCase { "out.jpg", "\xFF\xD8\xFF", false },
        SaveCase { "out.jpeg", "\xFF\xD8\xFF", false },
        // WebP is lossy (VP8) unless asked for lossless.
        SaveCase { "out.webp", "RIFF", false },
        SaveCase { "out.tif", std::string("II*\0", 4), true },
        SaveCase { "out.TIFF", std::string("II*\0", 4), true }, SaveCase { "out.bmp", "BM", true }),
    [](const auto& instance) {
        // GoogleTest allows no dots in test names, so out.png becomes outpng. Case is kept, which
        // keeps OUT.PNG distinct from it; duplicate names are not allowed.
        std::string label;
        for (const char c : std::string(instance.param.name))
            if (std::isalnum(static_cast<unsigned char>(c)))
                label += c;
        return label;
    });

TEST(PictureSaving, WebpIsLossyUnlessAskedForLosslessAndTiffCompressed)
{
    ScratchFolder folder;
    const Image picture = TestPicture(61, 37);
    ASSERT_EQ(SaveFailure(*PictureOf(picture), folder / "out.webp"), "");
    const Bytes lossy = test::ReadAll(folder / "out.webp");
    // A WebP file starts with RIFF and a 4-byte size, so bytes 8 to 15 hold WEBP and the first
    // chunk's name: "VP8 " with its trailing space for lossy data, VP8L for lossless.
    EXPECT_EQ(std::string(lossy.begin() + 8, lossy.begin() + 16), "WEBPVP8 ");

    // Asked for by the options of one file write, or of one picture's save.
    EncodePictureFile(picture, folder / "given.webp", EncodeOptions { .webpLossless = true });
    ASSERT_EQ(SaveFailure(*PictureOf(picture), folder / "saved.webp",
                  EncodeOptions { .webpLossless = true }),
        "");
    for (const char* name : { "given.webp", "saved.webp" }) {
        SCOPED_TRACE(name);
        const Bytes lossless = test::ReadAll(folder / name);
        EXPECT_EQ(std::string(lossless.begin() + 8, lossless.begin() + 16), "WEBPVP8L");
        HeldPicture loaded;
        ASSERT_EQ(LoadFailure(loaded, folder / name), "");
        EXPECT_TRUE(SameWithin(loaded.Bitmap(), &picture, 0));
    }
    // A save without options after the lossless ones must be lossy again: the choice belongs to
    // one call and does not carry over to later saves.
    ASSERT_EQ(SaveFailure(*PictureOf(picture), folder / "again.webp"), "");
    const Bytes again = test::ReadAll(folder / "again.webp");
    EXPECT_EQ(std::string(again.begin() + 8, again.begin() + 16), "WEBPVP8 ");

    ASSERT_EQ(SaveFailure(*PictureOf(picture), folder / "out.tif"), "");
    const test::ToolRun compression = test::RunTool(
        ZENTRISCAL_IDENTIFY, { "-format", "%C", folder / "out.tif" }, folder.Path());
    EXPECT_EQ(compression.out, "LZW");
}

TEST(PictureSaving, WhatCannotBeWrittenIsRefusedBeforeAnythingIsWritten)
{
    ScratchFolder folder;
    // Ten bytes that are no GIF at all: a refused save that had already opened or truncated the
    // file would change them.
    test::WriteAll(folder / "kept.gif", Bytes(10, 'x'));
    const auto small = PictureOf(TestPicture(4, 4));
    // One pixel beyond the WebP limit of 16383 on one side, with a height of 1 to keep the bitmap
    // small.
    const auto wide = PictureOf(Image(16384, 1));
    const auto empty = PictureOf(Image(0, 5));
    const struct
    {
        // Not owned: the pictures above must outlive the table.
        const HeldPicture* picture;
        std::string name;
        // The whole expected text. It repeats the extension as typed, so out.Xyz is refused as
        // .Xyz and not as .xyz.
        std::string message;
    } cases[] = {
        // GIF is read but not written.
        { small.get(), "kept.gif",
            std::string("Cannot save a picture as .gif: the file name must end in ") + kWritable },
        { small.get(), "out.txt",
            std::string("Cannot save a picture as .txt: the file name must end in ") + kWritable },
        { small.get(), "out.Xyz",
            std::string("Cannot save a picture as .Xyz: the file name must end in ") + kWritable },
        { wide.get(), "wide.webp",
            "Cannot save a picture of 16384 x 1 pixels as .webp: at most 16383 pixels a side" },
        { empty.get(), "empty.png", "Cannot save a picture of 0 x 5 pixels as .png" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SaveFailure(*c.picture, folder / c.name), c.message);
    }
    // Has to come before the save of empty.bmp below, which adds a second name to the folder.
    EXPECT_EQ(folder.Names(), std::vector<std::string> { "kept.gif" });
    EXPECT_EQ(test::ReadAll(folder / "kept.gif"), Bytes(10, 'x'));
    // The empty picture is still a valid BMP.
    EXPECT_EQ(SaveFailure(*empty, folder / "empty.bmp"), "");
}

TEST(PictureSaving, ReplacingAFileKeepsItsPermissionsAndLeavesNothingElse)
{
    ScratchFolder folder;
    const std::string name = folder / "kept.png";
    test::WriteAll(name, Bytes(100, 'x'));
    // Under the common umask of 022 a new file would get 0644, so finding 0640 afterwards shows
    // that the old file's mode was carried over.
    ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
    const Image picture = TestPicture(9, 7);
    ASSERT_EQ(SaveFailure(*PictureOf(picture), name), "");
    struct stat status;
    ASSERT_EQ(::stat(name.c_str(), &status), 0);
    // The mask drops the file type bits and keeps the permissions together with the set-id and
    // sticky bits.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    HeldPicture loaded;
    ASSERT_EQ(LoadFailure(loaded, name), "");
    EXPECT_TRUE(SameWithin(loaded.Bitmap(), &picture, 0));
    EXPECT_EQ(folder.Names(), std::vector<std::string> { "kept.png" });
}

TEST(PictureSaving, EveryFormatOntoAFullDiskFailsAndLeavesTheOldFileUntouched)
{
    ScratchFolder folder;
    test::TinyFileSystem disk(folder.Path() / "disk");
    if (!disk.Mounted())
        GTEST_SKIP() << "Cannot mount a small tmpfs (" << disk.Reason()
                     << "); the full-disk case needs that permission";
    // Noise does not compress: every format needs far more than 64 KiB.
    Image noise(300, 300);
    std::mt19937 random(3);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            noise.ScanLine(y)[x] = Canvas::kOpaque | (random() & 0xFFFFFF);
    const auto picture = PictureOf(noise);
    for (const char* name : { "old.png", "old.jpg", "old.webp", "old.tiff" }) {
        SCOPED_TRACE(name);
        const std::string file = folder / ("disk/" + std::string(name));
        test::WriteAll(file, Bytes(50, 'o'));
        EXPECT_EQ(SaveFailure(*picture, file), "Stream write error");
        // The old bytes can only survive if the new data does not go straight into the existing
        // file.
        EXPECT_EQ(test::ReadAll(file), Bytes(50, 'o'));
        // With the old file gone, anything still on the disk is a leftover of the failed save. It
        // also gives the next format an empty disk to fill.
        std::filesystem::remove(file);
        EXPECT_TRUE(std::filesystem::is_empty(folder.Path() / "disk"))
            << "a temporary file was left behind";
    }
}

TEST(PictureSaving, AFifoReceivesTheEncodedPictureInPlace)
{
    ScratchFolder folder;
    const std::string fifo = folder / "pipe.png";
    // Opening a FIFO for writing normally blocks until something has it open for reading, so the
    // reader is set up before the save.
    test::FifoReader reader(fifo);
    ASSERT_TRUE(reader.Ready());
    const Image picture = TestPicture(300, 200);
    EXPECT_EQ(SaveFailure(*PictureOf(picture), fifo), "");
    Bytes expected;
    // The same picture encoded into memory, piece by piece as the sink receives it. The comparison
    // relies on the encoder giving the same bytes each time.
    EncodePicture(picture, "png", [&](const std::uint8_t* data, std::size_t size) {
        expected.insert(expected.end(), data, data + size);
    });
    EXPECT_EQ(reader.Finish(), expected);
    struct stat status;
    // Replacing the name with a finished temporary file would leave a regular file here, so the
    // type shows that the save wrote into the pipe itself.
    ASSERT_EQ(::lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

} // namespace
} // namespace zentriscal
