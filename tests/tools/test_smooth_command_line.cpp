// zentriscal-render --smooth, run as its built binary: the kaleidoscope,
// the fill, the tile, the frames of an animation and a video's frames are
// the engine's smooth renders of the wedges the command line asks for.

#include "common/sweep_fixture.h"
#include "engine/wedge_animation.h"
#include "media/video_reader.h"
#include "program/batch_tool_fixture.h"
#include "tools/animation.h"
#include "tools/render_options.h"
#include "tools/stream_file.h"
#include "tools/y4m_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace zentriscal::test {
namespace {

using tools::ParsedCommandLine;
using tools::ParseRenderCommandLine;

// The tool runs as a program of its own, while the expected pictures are painted in the test from
// the same arguments, parsed by the same parser. A wrong reading of an option inside that parser
// would show in both, so the parser's own tests have to cover it.
class SmoothCommandLine : public BatchRenderFolder
{
protected:
    // The options the command line amounts to, as the tool reads them.
    tools::RenderOptions OptionsOf(const std::vector<std::string>& arguments)
    {
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so fits
        // only functions that return void.
        const ParsedCommandLine parsed = ParseRenderCommandLine(arguments);
        EXPECT_EQ(parsed.action, ParsedCommandLine::Action::Render) << parsed.error;
        return parsed.options;
    }
};

// The sizes are compared first, and && then keeps std::equal from reading past the end of a
// smaller b.
bool SamePixels(const Image& a, const Image& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height()
        && std::equal(a.Bits(), a.Bits() + std::size_t(a.Width()) * a.Height(), b.Bits());
}

TEST_F(SmoothCommandLine, PicturesAndFramesAreTheEnginesSmoothRenders)
{
    const Image source = NoisePicture(96, 64, 9);
    SaveBitmap(source, folder / "in.bmp");
    struct Case
    {
        std::vector<std::string> options;
        std::string output; // with a frame number field when there are frames
        int frames;
    };
    const std::vector<Case> cases = {
        { { "--smooth", "--facets", "8", "--apex", "40,30", "--rotation", "0.4" }, "out.bmp", 1 },
        { { "--fill", "--size", "70x50", "--smooth", "--apex", "40,30" }, "fill.bmp", 1 },
        { { "--smooth", "--frames", "3", "--turns", "0.5", "--apex", "40,30", "--apex-to",
              "60,20" },
            "k%d.bmp", 3 },
        { { "--smooth", "--fill", "--frames", "2", "--apex", "10,50", "--facets", "20" }, "f%d.bmp",
            2 },
        { { "--tile", "--smooth", "--facets", "12", "--cell", "20", "--apex", "40,30", "--rotation",
              "0.4", "--size", "70x50" },
            "tile.bmp", 1 },
        { { "--smooth", "--tile", "--period", "--facets", "6", "--cell", "16", "--apex", "50,20" },
            "cell.bmp", 1 },
        { { "--tile", "--smooth", "--facets", "8", "--frames", "2", "--turns", "0.25", "--apex",
              "30,30" },
            "t%d.bmp", 2 },
    };
    // Each case is run once by the tool, then its frames are painted one by one by the engine and
    // compared pixel for pixel with the files written.
    for (const Case& use : cases) {
        std::vector<std::string> arguments = use.options;
        arguments.insert(arguments.end(), { "--quiet", File("in.bmp"), File(use.output) });
        const ToolRun run = RunRenderTool(arguments, folder);
        ASSERT_EQ(run.exitCode, 0) << use.output << ": " << run.err;

        const tools::RenderOptions options = OptionsOf(arguments);
        ASSERT_TRUE(options.smooth);
        const WedgeAnimation animation = tools::AnimationOf(options);
        EXPECT_TRUE(animation.smooth);
        // Without --size the parsed width and height are 0, and the source's 96 x 64 is offered in
        // their place. The fill.bmp case gives 70 x 50 instead.
        const FramePictureSize size = FramePictureSizeOf(animation, source.Width(), source.Height(),
            options.fillWidth > 0 ? options.fillWidth : source.Width(),
            options.fillHeight > 0 ? options.fillHeight : source.Height());
        const int width = size.width;
        const int height = size.height;
        for (int k = 0; k < use.frames; ++k) {
            Image expected(width, height);
            PaintWedge(animation, WedgeOfFrame(animation, k), source, expected, 1, nullptr);
            std::string name = use.output;
            // A name without a field is a single picture's and stays as it is. Frames count from
            // 0, so k%d.bmp with three frames gives k0.bmp, k1.bmp and k2.bmp.
            if (const auto field = name.find("%d"); field != std::string::npos)
                name.replace(field, 2, std::to_string(k));
            HeldPicture written;
            written.LoadFromFile(File(name));
            // Has to be fatal, since the bitmap is dereferenced next.
            ASSERT_NE(written.Bitmap(), nullptr) << name;
            EXPECT_TRUE(SamePixels(*written.Bitmap(), expected)) << name;

            // The exact render of the same wedge is another picture.
            WedgeAnimation exactAnimation = animation;
            // Only this flag differs. If both renders came out equal, the match above could not
            // tell whether the tool had heeded --smooth.
            exactAnimation.smooth = false;
            Image exact(width, height);
            PaintWedge(exactAnimation, WedgeOfFrame(exactAnimation, k), source, exact, 1, nullptr);
            EXPECT_FALSE(SamePixels(exact, expected)) << name;
        }
    }
}

TEST_F(SmoothCommandLine, AVideosFramesAreTheEnginesSmoothRendersOfThem)
{
    // Three frames of noise as a YUV4MPEG2 stream.
    constexpr int kWidth = 48;
    constexpr int kHeight = 32;
    constexpr int kFrames = 3;
    {
        // The inner block closes the stream before the tool and the reader open the same file.
        tools::StreamFile file(File("in.y4m"));
        tools::Y4mWriter writer(file, kWidth, kHeight, FrameRate { 25, 1 });
        // Each frame has its own seed, 20 to 22, so a repeated or swapped frame would not pass for
        // the right one.
        for (int k = 0; k < kFrames; ++k)
            writer.WriteFrame(NoisePicture(kWidth, kHeight, 20 + unsigned(k)), 1);
        file.Finish();
    }
    const std::vector<std::string> arguments = { "--smooth", "--quiet", "--apex", "20,16",
        "--turns", "0.25", "--facets", "10", File("in.y4m"), File("out.y4m") };
    const ToolRun run = RunRenderTool(arguments, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // The frames as the tool reads them, painted as it paints them: the
    // wedge turning over as many frames as the stream counts.
    tools::RenderOptions options = OptionsOf(arguments);
    VideoReader reader(File("in.y4m"));
    const std::int64_t counted = reader.FrameCount();
    // The parser refuses --frames with a video INPUT, so the count is put in here, before
    // AnimationOf spreads the turn over it. A stream whose length is not known counts as 0 frames.
    options.frames = counted > 0 ? int(counted) : 0;
    const WedgeAnimation animation = tools::AnimationOf(options);
    const std::string written = ReadText(File("out.y4m"));
    const std::size_t planeBytes = tools::Y4mWriter::PlaneBytes(kWidth, kHeight);
    // The stream's header is one line, so the first frame starts after the first line break.
    // Without one, npos + 1 wraps to 0 and the check for FRAME fails on the first frame.
    std::size_t at = written.find('\n') + 1;
    Image frame;
    int k = 0;
    // The expected picture starts from the frame as the reader returns it, not from NoisePicture,
    // because the trip through YUV planes does not keep RGB pixels exactly.
    for (; reader.Next(frame); ++k) {
        Image painted(kWidth, kHeight);
        PaintWedge(animation, WedgeOfFrame(animation, k), frame, painted, 1, nullptr);
        std::vector<std::uint8_t> planes(planeBytes);
        tools::Y4mWriter::ConvertFrame(painted, planes.data());
        ASSERT_EQ(written.compare(at, 6, "FRAME\n"), 0) << "frame " << k;
        at += 6;
        // Guards the raw read below, which would run past the end of a stream cut short.
        ASSERT_LE(at + planeBytes, written.size());
        EXPECT_TRUE(std::equal(planes.begin(), planes.end(),
            reinterpret_cast<const std::uint8_t*>(written.data() + at)))
            << "frame " << k;
        at += planeBytes;
    }
    EXPECT_EQ(k, kFrames);
    // Nothing may follow the last frame: at has moved on by 6 + planeBytes for each one and must
    // end exactly at the file's size.
    EXPECT_EQ(at, written.size());
}

} // namespace
} // namespace zentriscal::test
