// The table of picture file formats behind HeldPicture::LoadFromFile and
// SaveToFile: a registered format is chosen by the name's extension in any
// letter case, a reader or a writer alone is just that, and the file list
// mask names every readable extension.

#include "common/failure_message.h"
#include "graphics/exceptions.h"
#include "graphics/picture.h"
#include "graphics/picture_formats.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zentriscal {
namespace {

using test::LoadFailure;
using test::SaveFailure;

// What the stand-in reader and writer were last given.
std::string lastRead;
std::string lastWritten;
int lastWrittenWidth = 0;

std::unique_ptr<Image> ReadStandIn(const std::string& fileName)
{
    lastRead = fileName;
    return std::make_unique<Image>(3, 2);
}

void WriteStandIn(const Image& bitmap, const std::string& fileName, const EncodeOptions&)
{
    lastWritten = fileName;
    lastWrittenWidth = bitmap.Width();
}

void RegisterStandIns()
{
    RegisterPictureFileFormat("readonly", { &ReadStandIn, nullptr });
    RegisterPictureFileFormat("WriteOnly", { nullptr, &WriteStandIn });
    // Registered in two steps: the second keeps the first one's reader.
    RegisterPictureFileFormat("both", { &ReadStandIn, nullptr });
    RegisterPictureFileFormat("both", { nullptr, &WriteStandIn });
}

TEST(PictureFormats, TheExtensionInAnyCaseChoosesTheRegisteredReaderOrWriter)
{
    RegisterStandIns();
    struct Case
    {
        std::string name;
        std::string loadMessage; // "" when the stand-in reads it
        bool written; // the stand-in writes it
    };
    const Case cases[] = {
        { "/pictures/a.readonly", "", false },
        { "/pictures/a.READONLY", "", false },
        { "/pictures/b.writeonly", "Unknown picture file extension (.writeonly)", true },
        { "/pictures/b.WriteOnly", "Unknown picture file extension (.WriteOnly)", true },
        { "/pictures/c.Both", "", true },
        { "/pic.both/c", "Unknown picture file extension (.)", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lastRead.clear();
        lastWritten.clear();
        HeldPicture picture;
        EXPECT_EQ(LoadFailure(picture, c.name), c.loadMessage);
        EXPECT_EQ(lastRead, c.loadMessage.empty() ? c.name : "");
        EXPECT_EQ(picture.Width(), c.loadMessage.empty() ? 3 : 0);

        HeldPicture saved;
        saved.SetBitmap(std::make_unique<Image>(5, 1));
        const std::string message = SaveFailure(saved, c.name);
        if (c.written) {
            EXPECT_EQ(message, "");
            EXPECT_EQ(lastWritten, c.name);
            EXPECT_EQ(lastWrittenWidth, 5);
        } else {
            EXPECT_EQ(lastWritten, "");
        }
    }
}

TEST(PictureFormats, ListsAndMaskNameEveryReadableOrWritableExtensionOnce)
{
    RegisterStandIns();
    RegisterStandIns();
    const std::vector<std::string> readable = ReadablePictureExtensions();
    const std::vector<std::string> writable = WritablePictureExtensions();
    EXPECT_EQ(readable, (std::vector<std::string> { "bmp", "both", "readonly" }));
    EXPECT_EQ(writable, (std::vector<std::string> { "bmp", "both", "writeonly" }));
    EXPECT_EQ(ReadablePictureMask(), "*.bmp;*.both;*.readonly");

    HeldPicture picture;
    picture.SetBitmap(std::make_unique<Image>(2, 2));
    EXPECT_EQ(SaveFailure(picture, "/nowhere/x.readonly"),
        "Cannot save a picture as .readonly: the file name must end in .bmp, .both or .writeonly");
}

} // namespace
} // namespace zentriscal
