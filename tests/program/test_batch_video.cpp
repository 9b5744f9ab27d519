// zentriscal-render with video files, run as its built binary: a video goes
// through the kaleidoscope frame by frame with its frame count, duration and
// audio kept; --frames on a still picture writes .gif, .webm, .mp4 and .webp
// animations; a bad video ends with a message naming it and no output.
// ffmpeg and ffprobe make and check the videos.

#include "batch_tool_fixture.h"
#include "common/sweep_fixture.h"
#include "graphics/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace zentriscal;
using namespace zentriscal::test;
namespace fs = std::filesystem;

namespace {

// Whether the shell finds the command (what it says goes into a file of the
// folder).
bool HasCommand(const std::string& name, const fs::path& folder)
{
    return RunShell("command -v " + name + " >'" + (folder / "which.txt").string() + "' 2>&1") == 0;
}

// The mean luma of a picture's pixels (BT.601 weights) compared as PSNR in
// dB; both pictures of one size.
double LumaPsnr(const Image& a, const Image& b)
{
    const auto luma = [](Colour colour) {
        return 0.299 * RedOf(colour) + 0.587 * GreenOf(colour) + 0.114 * BlueOf(colour);
    };
    double squares = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const double difference = luma(a.canvas.GetPixel(x, y)) - luma(b.canvas.GetPixel(x, y));
            squares += difference * difference;
        }
    const double mean = squares / (double(a.Width()) * double(a.Height()));
    return mean == 0 ? 100.0 : 10 * std::log10(255.0 * 255.0 / mean);
}

class BatchVideo : public BatchRenderFolder
{
protected:
    void SetUp() override
    {
        BatchRenderFolder::SetUp();
        if (!HasCommand("ffmpeg", folder) || !HasCommand("ffprobe", folder))
            GTEST_SKIP() << "ffmpeg is not installed: no videos to check with";
    }

    // Runs ffmpeg or ffprobe with these arguments, its output into a file;
    // that output, or a failure naming the command.
    std::string Run(const std::string& command)
    {
        const std::string log = File("command.log");
        const int code = RunShell(command + " >" + Quoted(log) + " 2>&1");
        std::string output = ReadText(log);
        if (code != 0)
            ADD_FAILURE() << command << "\n" << output;
        return output;
    }

    // ffprobe's count of the decoded frames of the first video stream.
    int CountedFrames(const std::string& file)
    {
        return std::atoi(Run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                             "stream=nb_read_frames -of csv=p=0 "
            + Quoted(file))
                             .c_str());
    }

    Image LoadedBitmap(const std::string& file)
    {
        HeldPicture picture;
        picture.LoadFromFile(file);
        return picture.Bitmap() ? *picture.Bitmap() : Image();
    }
};

TEST_F(BatchVideo, AVideoGoesThroughTheKaleidoscopeFrameByFrameWithItsAudio)
{
    const std::string in = File("in.mp4");
    const std::string out = File("out.mp4");
    Run("ffmpeg -nostdin -loglevel error -f lavfi -i testsrc=size=1280x720:rate=30:duration=3 "
        "-f lavfi -i sine=frequency=440:duration=3 -c:v libx264 -pix_fmt yuv420p -c:a aac "
        "-shortest "
        + Quoted(in));
    const ToolRun run = RunRenderTool({ "--quiet", "--apex", "640,360", in, out }, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const int frames = CountedFrames(out);
    EXPECT_NEAR(frames, 90, 1);
    const std::string probe = Run("ffprobe -v error -show_entries stream=codec_type,width,height "
                                  "-show_entries format=duration -of csv=p=0 "
        + Quoted(out));
    EXPECT_NE(probe.find("video,1280,720"), std::string::npos) << probe;
    EXPECT_NE(probe.find("audio"), std::string::npos) << probe;
    const double duration
        = std::atof(probe.substr(probe.rfind('\n', probe.size() - 2) + 1).c_str());
    EXPECT_NEAR(duration, 3.0, 1.0 / 30 + 0.03) << probe;

    // Frame 30 of the output is the kaleidoscope of frame 30 of the input,
    // within what two passes through H.264 lose.
    const std::string select = " -vf 'select=eq(n\\,30)' -frames:v 1 ";
    Run("ffmpeg -nostdin -loglevel error -i " + Quoted(in) + select + Quoted(File("in30.png")));
    Run("ffmpeg -nostdin -loglevel error -i " + Quoted(out) + select + Quoted(File("out30.png")));
    ASSERT_EQ(
        RunRenderTool(
            { "--quiet", "--apex", "640,360", File("in30.png"), File("expected30.png") }, folder)
            .exitCode,
        0);
    const Image expected = LoadedBitmap(File("expected30.png"));
    const Image painted = LoadedBitmap(File("out30.png"));
    ASSERT_EQ(expected.Width(), 1280);
    ASSERT_EQ(painted.Width(), 1280);
    ASSERT_EQ(painted.Height(), 720);
    EXPECT_GE(LumaPsnr(expected, painted), 30.0);
}

TEST_F(BatchVideo, FramesOfAStillPictureAreWrittenAsEveryVideoFormat)
{
    SaveBitmap(SmoothPicture(96, 64), File("in.bmp"));
    for (const std::string extension : { ".gif", ".webm", ".mp4", ".webp" }) {
        const std::string out = File("spin" + extension);
        const ToolRun run = RunRenderTool(
            { "--quiet", "--frames", "60", "--fps", "20", "--apex", "48,32", File("in.bmp"), out },
            folder);
        ASSERT_EQ(run.exitCode, 0) << extension << ": " << run.err;
        if (extension != ".webp") {
            EXPECT_EQ(CountedFrames(out), 60) << extension;
            continue;
        }
        if (!HasCommand("webpmux", folder)) {
            ADD_FAILURE() << "webpmux (package webp) is needed to count an animated WebP's frames";
            continue;
        }
        EXPECT_NE(
            Run("webpmux -info " + Quoted(out)).find("Number of frames: 60"), std::string::npos);
    }
    // Without --frames a .webp OUTPUT stays one picture.
    ASSERT_EQ(RunRenderTool({ "--quiet", File("in.bmp"), File("one.webp") }, folder).exitCode, 0);
    EXPECT_EQ(LoadedBitmap(File("one.webp")).Width(), 96);
}

TEST_F(BatchVideo, ABadVideoEndsWithAMessageNamingItAndNoOutput)
{
    const std::string whole = File("whole.mp4");
    Run("ffmpeg -nostdin -loglevel error -f lavfi -i testsrc=size=64x48:rate=10:duration=2 "
        "-pix_fmt yuv420p "
        + Quoted(whole));
    Run("ffmpeg -nostdin -loglevel error -f lavfi -i sine=duration=1 -c:a aac "
        + Quoted(File("sound.mp4")));
    {
        std::ofstream(File("noise.mp4"), std::ios::binary) << "this is no video at all";
        const std::string bytes = ReadText(whole);
        std::ofstream(File("cut.mp4"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    struct Case
    {
        std::string input;
        std::string says;
    };
    const std::vector<Case> cases = {
        { "missing.mp4", "Cannot open file " + File("missing.mp4") },
        { "noise.mp4",
            "Cannot open file " + File("noise.mp4") + ": it is not a video Zentriscal reads" },
        { "sound.mp4", "Cannot open file " + File("sound.mp4") + ": it holds no video" },
        { "cut.mp4", File("cut.mp4") },
    };
    // One thread reads each frame after the last is written; more read ahead.
    for (const Case& use : cases)
        for (const std::string output : { "out.mp4", "out.y4m" })
            for (const char* threads : { "1", "3" }) {
                const ToolRun run = RunRenderTool(
                    { "--quiet", "--threads", threads, File(use.input), File(output) }, folder);
                EXPECT_EQ(run.exitCode, 1) << use.input << " on " << threads << " threads";
                EXPECT_EQ(run.err.rfind("zentriscal-render: ", 0), 0u) << run.err;
                EXPECT_NE(run.err.find(use.says), std::string::npos) << run.err;
                EXPECT_FALSE(fs::exists(File(output))) << use.input << " -> " << output;
            }
    // Nothing half-written beside the outputs either.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_NE(entry.path().filename().string().rfind("out", 0), 0u) << entry.path();
}

TEST_F(BatchVideo, AYuv4mpeg2StreamOnStandardInputIsAVideo)
{
    const std::string in = File("in.y4m");
    Run("ffmpeg -nostdin -loglevel error -f lavfi -i testsrc=size=160x120:rate=25:duration=1 "
        "-pix_fmt yuv420p "
        + Quoted(in));
    const std::vector<std::string> wedge = { "--quiet", "--apex", "80,60", "--facets", "8" };
    const auto with = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), wedge.begin(), wedge.end());
        return arguments;
    };
    ASSERT_EQ(RunRenderTool(with({ in, File("named.y4m") }), folder).exitCode, 0);
    const std::string named = ReadText(File("named.y4m"));
    EXPECT_EQ(named.rfind("YUV4MPEG2 W160 H120 F25:1 ", 0), 0u);
    const std::size_t frameBytes = 6 + 160 * 120 * 3 / 2;
    EXPECT_EQ((named.size() - named.find('\n') - 1) / frameBytes, 25u);

    // The same frames on one thread and on three (the next frame read ahead),
    // with the wedge kept from frame to frame and with the wedge turning.
    for (const std::vector<std::string>& turning :
        { std::vector<std::string> {}, std::vector<std::string> { "--turns", "1" } }) {
        std::vector<std::string> painted;
        for (const char* threads : { "1", "3" }) {
            std::vector<std::string> arguments = turning;
            arguments.insert(arguments.end(), { "--threads", threads, in, File("threads.y4m") });
            ASSERT_EQ(RunRenderTool(with(arguments), folder).exitCode, 0);
            painted.push_back(ReadText(File("threads.y4m")));
        }
        EXPECT_TRUE(painted[0] == painted[1]) << turning.size();
        EXPECT_EQ(painted[0] == named, turning.empty());
    }

    // The same frames from standard input, a file there or a pipe.
    const ToolRun redirected = RunRenderTool(
        with({ "-", File("redirected.y4m") }), folder, test::ToolRunOptions::Input(in));
    ASSERT_EQ(redirected.exitCode, 0) << redirected.err;
    EXPECT_TRUE(ReadText(File("redirected.y4m")) == named);
    std::string command = "cat " + Quoted(in) + " | " + Quoted(kRenderTool);
    for (const std::string& word : with({ "-", File("piped.y4m") }))
        command += " " + Quoted(word);
    Run(command);
    EXPECT_TRUE(ReadText(File("piped.y4m")) == named);

    // A picture on standard input is still a picture.
    SaveBitmap(SmoothPicture(40, 30), File("in.bmp"));
    Run("cat " + Quoted(File("in.bmp")) + " | " + Quoted(kRenderTool) + " --quiet - "
        + Quoted(File("piped.bmp")));
    ASSERT_EQ(RunRenderTool({ "--quiet", File("in.bmp"), File("named.bmp") }, folder).exitCode, 0);
    EXPECT_TRUE(ReadText(File("piped.bmp")) == ReadText(File("named.bmp")));
}

} // namespace
