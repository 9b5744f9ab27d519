// zentriscal-render with picture files of every format, run as its built
// binary: a source of any readable format renders as ImageMagick's decoding
// of it does; OUTPUT's extension names its format; "-" reads standard input
// and writes standard output; a device or FIFO given as OUTPUT receives the
// picture in place; and all of it with no display and no platform plug-in.

#include "common/fifo_reader.h"
#include "graphics/bmp_codec.h"
#include "imageio/picture_io.h"
#include "imageio/picture_test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

namespace zentriscal {
namespace {

using test::Bytes;
using test::Convert;
using test::ScratchFolder;
using test::ToolRun;
using test::ToolRunOptions;

const char* const kTool = ZENTRISCAL_BINARY_DIR "/tools/zentriscal-render";
// The wedge of every render here: apex inside the 70 x 46 rose, turned.
const std::vector<std::string> kWedge
    = { "--quiet", "--facets", "8", "--apex", "31,20", "--rotation", "0.7" };

// Puts the shared wedge options before the operands. Two renders made through here have the same
// facets, apex and rotation and so can be compared; operands may start with further options, as
// --format does below.
ToolRun Render(const std::vector<std::string>& operands, const ScratchFolder& folder,
    const ToolRunOptions& options = {})
{
    std::vector<std::string> arguments = kWedge;
    arguments.insert(arguments.end(), operands.begin(), operands.end());
    return test::RunTool(kTool, arguments, folder.Path(), options);
}

// The process's environment without anything that names a display or a Qt
// platform plug-in.
std::vector<std::string> EnvironmentWithoutDisplay()
{
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        const std::string text = *variable;
        // An entry reads NAME=value, so "DISPLAY=:0" gives the name "DISPLAY". Without an equals
        // sign find returns npos and the whole entry counts as the name. Whole names are compared,
        // so a variable that merely begins with DISPLAY is kept.
        const std::string name = text.substr(0, text.find('='));
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM"
            && name != "XAUTHORITY")
            variables.push_back(text);
    }
    return variables;
}

class RenderedSource : public ::testing::TestWithParam<test::FixtureFile>
{
};

// The kaleidoscope copies source pixels, so a render of the file and one of
// ImageMagick's decoding of it differ as the decodings do.
TEST_P(RenderedSource, IsTheRenderOfImageMagicksDecoding)
{
    ScratchFolder folder;
    std::unique_ptr<Image> decoded;
    const std::string file = MakeFixture(GetParam(), folder.Path(), decoded);
    ASSERT_NE(decoded, nullptr);
    // The decoding goes back through the tool as a BMP file, so the two renders have the same
    // options and output format and differ in their source alone.
    WriteBmpFile(*decoded, folder / "decoded.bmp");

    const ToolRun run = Render({ file, folder / "out.bmp" }, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(Render({ folder / "decoded.bmp", folder / "expected.bmp" }, folder).exitCode, 0);
    EXPECT_TRUE(test::SameWithin(ReadBmpFile(folder / "out.bmp").get(),
        ReadBmpFile(folder / "expected.bmp").get(), GetParam().tolerance));
}

// The label becomes the end of the test's name; GoogleTest takes only unique names of letters,
// digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Formats, RenderedSource, ::testing::ValuesIn(test::FixtureFiles()),
    [](const auto& instance) { return std::string(instance.param.label); });

// Each test gets a fresh folder with in.png and its render in `expected`, made by the tool itself.
// A comparison with `expected` shows that two routes agree, not that the picture is right;
// RenderedSource checks that against ImageMagick.
class RenderTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // "rose:" is a picture built into ImageMagick, so no source file is needed. A failed
        // assertion in SetUp keeps the test's body from running.
        ASSERT_TRUE(Convert({ "rose:", folder / "in.png" }, folder.Path()));
        const ToolRun run = Render({ folder / "in.png", folder / "expected.bmp" }, folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        expected = test::ReadAll(folder / "expected.bmp");
    }

    ScratchFolder folder;
    Bytes expected; // the render of in.png as a BMP file
};

TEST_F(RenderTool, OutputsTheFormatThatTheExtensionNames)
{
    const struct
    {
        // Upper case in out.JPG must name JPEG too, and a name with no extension gives BMP.
        const char* name;
        // A std::string can hold the NUL in TIFF's "II*\0"; the explicit length 4 is needed there
        // because construction from a plain literal stops at the NUL.
        std::string signature;
    } outputs[] = { { "out.png", "\x89PNG" }, { "out.JPG", "\xFF\xD8\xFF" }, { "out.webp", "RIFF" },
        { "out.tif", std::string("II*\0", 4) }, { "out", "BM" } };
    for (const auto& output : outputs) {
        SCOPED_TRACE(output.name);
        ASSERT_EQ(Render({ folder / "in.png", folder / output.name }, folder).exitCode, 0);
        const Bytes file = test::ReadAll(folder / output.name);
        EXPECT_EQ(
            std::string(file.begin(), file.begin() + output.signature.size()), output.signature);
    }
    const ToolRun refused = Render({ folder / "in.png", folder / "out.gif" }, folder);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err,
        "zentriscal-render: Cannot save file " + (folder / "out.gif")
            + ": the name must end in .bmp, .jpeg, .jpg, .png, .tif, .tiff or .webp.\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "out.gif"));
}

TEST_F(RenderTool, WorksInAPipe)
{
    // zentriscal-render - - < in.png > out.bmp
    ToolRun run = Render({ "-", "-" }, folder, ToolRunOptions::Input(folder / "in.png"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Equality of all bytes also shows that nothing but the picture goes to standard output.
    EXPECT_EQ(Bytes(run.out.begin(), run.out.end()), expected);

    // A BMP on standard input is read by the program's own codec.
    run = Render({ "-", "-" }, folder, ToolRunOptions::Input(folder / "expected.bmp"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string fromStandardInput = run.out;
    // The source here is itself a render, so the piped result is compared with a render of the
    // same file given by name, and not with `expected`.
    ASSERT_EQ(Render({ folder / "expected.bmp", folder / "twice.bmp" }, folder).exitCode, 0);
    EXPECT_EQ(fromStandardInput, test::ReadText(folder / "twice.bmp"));

    // --format names the format of standard output.
    run = Render({ "--format", "png", folder / "in.png", "-" }, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(Render({ folder / "in.png", folder / "out.png" }, folder).exitCode, 0);
    EXPECT_EQ(run.out, test::ReadText(folder / "out.png"));
    for (const char* format : { "bmp", "jpg", "webp", "tiff" }) {
        SCOPED_TRACE(format);
        run = Render({ "--format", format, folder / "in.png", "-" }, folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Bytes out(run.out.begin(), run.out.end());
        const std::unique_ptr<Image> decoded = DecodePicture(out.data(), out.size());
        // BMP and TIFF must give back the exact pixels, hence 0; JPEG and WebP lose some detail
        // and get an allowance of 40.
        EXPECT_TRUE(test::SameWithin(decoded.get(), ReadBmpFile(folder / "expected.bmp").get(),
            std::string(format) == "jpg" || std::string(format) == "webp" ? 40 : 0));
    }
}

TEST_F(RenderTool, RefusesStandardInputThatIsNoPictureAndFormatsItCannotWrite)
{
    test::WriteAll(folder / "text", Bytes(200000, 't'));
    ToolRun run
        = Render({ "-", folder / "out.bmp" }, folder, ToolRunOptions::Input(folder / "text"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "zentriscal-render: Picture file is not valid.\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "out.bmp"));

    const struct
    {
        std::vector<std::string> arguments;
        std::string error;
    } mistakes[] = {
        { { "--format", "gif", "in.png", "-" },
            "zentriscal-render: --format takes bmp, png, jpg, webp or tiff, not 'gif' (see "
            "zentriscal-render --help)\n" },
        { { "--format", "png", "in.png", "out.png" },
            "zentriscal-render: --format goes with OUTPUT '-'; a file's extension names its "
            "format (see zentriscal-render --help)\n" },
    };
    for (const auto& mistake : mistakes) {
        // These arguments go to the tool without the wedge options. Mistakes in the arguments end
        // with exit code 2, against 1 for a picture that cannot be read or saved.
        run = test::RunTool(kTool, mistake.arguments, folder.Path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, mistake.error);
    }
}

TEST_F(RenderTool, NeedsNoDisplayAndNoPlatformPlugIn)
{
    std::vector<std::string> environment = EnvironmentWithoutDisplay();
    ToolRun run = Render({ folder / "in.png", folder / "out.bmp" }, folder,
        ToolRunOptions::Environment(environment));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(test::ReadAll(folder / "out.bmp"), expected);

    // The filter has removed any earlier QT_QPA_PLATFORM, so this is the sole entry of that name.
    // Qt ends a program whose platform plug-in it cannot find, so exit code 0 means that none was
    // loaded.
    environment.push_back("QT_QPA_PLATFORM=no-such-platform");
    run = Render({ folder / "in.png", folder / "out.webp" }, folder,
        ToolRunOptions::Environment(environment));
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

TEST_F(RenderTool, AFifoOrDeviceGivenAsOutputReceivesThePictureAndStaysWhatItWas)
{
    const std::string fifo = folder / "pipe";
    // Opening a FIFO for writing waits until someone opens it for reading, so the reader must
    // stand ready before the tool runs.
    test::FifoReader reader(fifo);
    ASSERT_TRUE(reader.Ready());
    const ToolRun run = Render({ folder / "in.png", fifo }, folder);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The name "pipe" has no extension, so the picture arrives as BMP and can equal `expected`
    // byte for byte.
    EXPECT_EQ(reader.Finish(), expected);
    struct stat status;
    // lstat looks at the name itself, without following a link. A save that renamed a temporary
    // file over the name would leave a regular file here.
    ASSERT_EQ(::lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));

    // Character devices with the null device's numbers (takes everything)
    // and the full device's (refuses every write), made here.
    const struct
    {
        const char* name;
        unsigned minor;
        int exitCode;
        std::string err;
    } devices[] = { { "takes-all", 3, 0, "" },
        { "always-full", 7, 1,
            "zentriscal-render: Cannot save file " + (folder / "always-full")
                + ": stream write error.\n" } };
    for (const auto& device : devices) {
        SCOPED_TRACE(device.name);
        const std::string node = folder / device.name;
        // Making a device node takes privileges that a test run may lack. The skip leaves the
        // whole test, but the FIFO's checks have been made by then.
        if (::mknod(node.c_str(), S_IFCHR | 0600, makedev(1, device.minor)) != 0)
            GTEST_SKIP() << "Cannot make a device node here: " << std::strerror(errno);
        const ToolRun written = Render({ folder / "in.png", node }, folder);
        EXPECT_EQ(written.exitCode, device.exitCode);
        EXPECT_EQ(written.err, device.err);
        ASSERT_EQ(::lstat(node.c_str(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode));
        // The number is compared as well as the type, since another character device in its place
        // would also pass S_ISCHR.
        EXPECT_EQ(status.st_rdev, makedev(1, device.minor));
    }
}

} // namespace
} // namespace zentriscal
