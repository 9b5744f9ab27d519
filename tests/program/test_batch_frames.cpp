// zentriscal-render's animations, seamless fills and threads, run as its
// built binary: frame k is the single render with frame k's settings, the
// output is the same on any number of threads, a stream is a YUV4MPEG2
// stream that ffmpeg reads, and Ctrl+C leaves only whole frames.

#include "batch_tool_fixture.h"
#include "common/sweep_fixture.h"
#include "graphics/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace zentriscal;
using namespace zentriscal::test;
namespace fs = std::filesystem;

namespace {

Image Uniform(int width, int height, Colour colour)
{
    Image bitmap(width, height);
    bitmap.canvas.Brush.Color = colour;
    bitmap.canvas.FillRect(Rect(0, 0, width, height));
    return bitmap;
}

std::vector<std::string> Joined(
    std::vector<std::string> first, const std::vector<std::string>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

std::string Shown(const std::vector<std::string>& arguments)
{
    std::string text;
    for (const std::string& a : arguments)
        text += "[" + a + "] ";
    return text;
}

using BatchFrames = BatchRenderFolder;

TEST_F(BatchFrames, FrameKIsTheSingleRenderWithFrameKsSettings)
{
    SaveBitmap(NoisePicture(101, 77, 4), File("in.bmp"));
    // Four frames, one turn from 0.5, the apex from (10, 20) to (40, 80):
    // frame k turns the wedge to the float nearest 0.5 + 2 pi k / 4 and
    // puts the apex a third of the way further on at each frame.
    ToolRun run = RunRenderTool(
        { "--frames", "4", "--rotation", "0.5", "--apex", "10,20", "--apex-to", "40,80", "--facets",
            "10", "--quiet", File("in.bmp"), File("k%02d.bmp") },
        folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    struct Frame
    {
        int k;
        std::vector<std::string> settings;
    };
    for (const Frame& frame : { Frame { 0, { "--rotation", "0.5", "--apex", "10,20" } },
             Frame { 1, { "--rotation", "2.0707963", "--apex", "20,40" } },
             Frame { 3, { "--rotation", "5.212389", "--apex", "40,80" } } }) {
        run = RunRenderTool(
            Joined(frame.settings, { "--facets", "10", File("in.bmp"), File("single.bmp") }),
            folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(
            ReadText(File("k0" + std::to_string(frame.k) + ".bmp")), ReadText(File("single.bmp")))
            << "frame " << frame.k;
    }

    // The same for fills, turning twice backwards over three frames.
    run = RunRenderTool(
        { "--fill", "--size", "64x48", "--frames", "3", "--turns", "-2", "--rotation", "0.25",
            "--apex", "50,30", "--quiet", File("in.bmp"), File("f%d.bmp") },
        folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    run = RunRenderTool({ "--fill", "--size", "64x48", "--rotation=-8.127581", "--apex", "50,30",
                            File("in.bmp"), File("single.bmp") },
        folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadText(File("f2.bmp")), ReadText(File("single.bmp")));
    EXPECT_FALSE(fs::exists(File("f3.bmp")));
}

TEST_F(BatchFrames, OutputIsTheSameOnAnyNumberOfThreads)
{
    SaveBitmap(NoisePicture(301, 203, 9), File("in.bmp"));
    // A larger source, whose frames are too large to render several at
    // once, so that each frame is shared among the threads.
    SaveBitmap(NoisePicture(1700, 1300, 10), File("large.bmp"));
    const std::vector<std::vector<std::string>> runs = {
        { "--apex", "150,90", "--rotation", "0.4", File("in.bmp"), "OUT.bmp" },
        { "--fill", "--size", "250x333", "--apex", "150,90", File("in.bmp"), "OUT.bmp" },
        { "--frames", "5", "--apex", "20,180", "--apex-to", "280,10", File("in.bmp"), "OUT.y4m" },
        { "--frames", "3", "--fill", "--apex", "150,90", File("in.bmp"), "OUT%d.bmp" },
        { "--frames", "2", "--facets", "6", "--apex", "850,650", File("large.bmp"), "OUT.y4m" },
    };
    for (const std::vector<std::string>& arguments : runs) {
        std::string first;
        for (const int threads : { 1, 2, 3, 8 }) {
            std::vector<std::string> asked
                = Joined({ "--quiet", "--threads", std::to_string(threads) }, arguments);
            std::string& output = asked.back();
            output = File(output.replace(output.find("OUT"), 3, "t" + std::to_string(threads)));
            const ToolRun run = RunRenderTool(asked, folder);
            ASSERT_EQ(run.exitCode, 0) << Shown(asked) << run.err;
            const bool numbered = output.find("%d") != std::string::npos;
            std::string written;
            for (int k = 0; k < (numbered ? 3 : 1); ++k) {
                std::string name = output;
                if (numbered)
                    name.replace(name.find("%d"), 2, std::to_string(k));
                written += ReadText(name);
            }
            ASSERT_FALSE(written.empty()) << Shown(asked);
            if (threads == 1)
                first = written;
            else
                EXPECT_TRUE(written == first) << Shown(asked);
        }
    }
}

TEST_F(BatchFrames, FillOfAPictureWithoutBlackHasNoBlackPixel)
{
    // Random colours with no channel at 0, the wedge's apex near a corner
    // so that most of the fill reaches beyond the source.
    Image source = NoisePicture(120, 90, 8);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            source.canvas.Pixels[x][y] = source.canvas.GetPixel(x, y) | 0x010101;
    SaveBitmap(source, File("in.bmp"));
    const ToolRun run
        = RunRenderTool({ "--fill", "--size", "400x300", "--apex", "3,85", "--rotation", "5.8",
                            "--facets", "8", File("in.bmp"), File("fill.bmp") },
            folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    HeldPicture fill;
    fill.LoadFromFile(File("fill.bmp"));
    const Image* const painted = fill.Bitmap();
    ASSERT_TRUE(painted);
    ASSERT_EQ(painted->Width(), 400);
    ASSERT_EQ(painted->Height(), 300);
    long black = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            black += painted->canvas.GetPixel(x, y) == kBlack;
    EXPECT_EQ(black, 0);
}

// The bytes of a YUV4MPEG2 stream: its header line and its frames.
struct Y4mStream
{
    std::string header;
    std::vector<std::string> frames; // each the planes after "FRAME\n"
    bool wellFormed = false;
};

Y4mStream ReadY4m(const std::string& bytes, std::size_t frameBytes)
{
    Y4mStream stream;
    const std::size_t end = bytes.find('\n');
    if (end == std::string::npos)
        return stream;
    stream.header = bytes.substr(0, end + 1);
    std::size_t at = end + 1;
    while (at < bytes.size()) {
        if (bytes.compare(at, 6, "FRAME\n") != 0 || bytes.size() - at - 6 < frameBytes)
            return stream;
        stream.frames.push_back(bytes.substr(at + 6, frameBytes));
        at += 6 + frameBytes;
    }
    stream.wellFormed = true;
    return stream;
}

TEST_F(BatchFrames, StreamIsYuv4mpeg2FourTwoZeroInTheStudioRange)
{
    // A pure red fill: every sample of a plane is the same, BT.601's red in
    // the limited range (Y 81, Cb 90, Cr 240). 5 x 3 pixels: chroma planes
    // of 3 x 2, the last column and row standing for fewer pixels.
    SaveBitmap(Uniform(7, 7, RgbColour(255, 0, 0)), File("red.bmp"));
    ToolRun run = RunRenderTool({ "--fill", "--size", "5x3", "--frames", "2", "--fps", "24",
                                    File("red.bmp"), File("red.y4m") },
        folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Y4mStream red = ReadY4m(ReadText(File("red.y4m")), 15 + 6 + 6);
    EXPECT_EQ(
        red.header, "YUV4MPEG2 W5 H3 F24:1 Ip A1:1 C420jpeg XYSCSS=420JPEG XCOLORRANGE=LIMITED\n");
    ASSERT_TRUE(red.wellFormed);
    ASSERT_EQ(red.frames.size(), 2u);
    EXPECT_EQ(red.frames[1],
        std::string(15, char(81)) + std::string(6, char(90)) + std::string(6, char(240)));

    // White and black at the ends of the range; 30 frames a second unless
    // asked otherwise; a single picture as a stream of one frame.
    for (const auto& [colour, y] : { std::pair { kWhite, 235 }, std::pair { kBlack, 16 } }) {
        SaveBitmap(Uniform(4, 2, colour), File("plain.bmp"));
        run = RunRenderTool({ "--fill", File("plain.bmp"), File("plain.y4m") }, folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Y4mStream plain = ReadY4m(ReadText(File("plain.y4m")), 8 + 2 + 2);
        EXPECT_EQ(plain.header.substr(0, 25), "YUV4MPEG2 W4 H2 F30:1 Ip ");
        ASSERT_TRUE(plain.wellFormed);
        ASSERT_EQ(plain.frames.size(), 1u);
        EXPECT_EQ(plain.frames[0], std::string(8, char(y)) + std::string(4, char(128)));
    }
}

TEST_F(BatchFrames, FfmpegMakesAnMp4OfTheStreamAndReadsBackItsColours)
{
    if (RunShell("{ command -v ffmpeg && command -v ffprobe; } >'" + File("which.txt") + "' 2>&1")
        != 0)
        GTEST_SKIP() << "ffmpeg is not installed: the stream is not checked against it";
    SaveBitmap(SmoothPicture(160, 120), File("in.bmp"));
    const std::string tool = kRenderTool;
    const std::string log = File("ffmpeg.log");
    ASSERT_EQ(RunShell("'" + tool + "' --quiet --frames 12 --apex 80,60 '" + File("in.bmp")
                  + "' - | ffmpeg -nostdin -loglevel error -i - -pix_fmt yuv420p '"
                  + File("spin.mp4") + "' >'" + log + "' 2>&1"),
        0)
        << ReadText(log);
    ASSERT_EQ(RunShell("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                       "stream=nb_read_frames,width,height -of csv=p=0 '"
                  + File("spin.mp4") + "' >'" + File("probe.txt") + "' 2>&1"),
        0);
    EXPECT_EQ(ReadText(File("probe.txt")), "160,120,12\n");

    // Frame 0 of the stream, decoded by ffmpeg back to RGB, shows the
    // colours of frame 0 rendered as a picture: within the loss of the
    // chroma's halved resolution, on a smooth picture.
    ASSERT_EQ(
        RunRenderTool({ "--fill", "--apex", "80,60", File("in.bmp"), File("frame.y4m") }, folder)
            .exitCode,
        0);
    ASSERT_EQ(
        RunRenderTool({ "--fill", "--apex", "80,60", File("in.bmp"), File("frame.bmp") }, folder)
            .exitCode,
        0);
    ASSERT_EQ(RunShell("ffmpeg -nostdin -loglevel error -i '" + File("frame.y4m")
                  + "' -f rawvideo -pix_fmt rgb24 '" + File("frame.rgb") + "' >'" + log + "' 2>&1"),
        0)
        << ReadText(log);
    const std::string rgb = ReadText(File("frame.rgb"));
    ASSERT_EQ(rgb.size(), 160u * 120u * 3u);
    HeldPicture expected;
    expected.LoadFromFile(File("frame.bmp"));
    const Image* const frame = expected.Bitmap();
    ASSERT_TRUE(frame);
    double total = 0;
    int largest = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            const Colour colour = frame->canvas.GetPixel(x, y);
            const std::size_t at = (std::size_t(y) * 160 + std::size_t(x)) * 3;
            for (const auto& [channel, index] :
                { std::pair { RedOf(colour), 0 }, { GreenOf(colour), 1 }, { BlueOf(colour), 2 } }) {
                const int difference
                    = std::abs(int(channel) - int(std::uint8_t(rgb[at + std::size_t(index)])));
                total += difference;
                largest = std::max(largest, difference);
            }
        }
    EXPECT_LT(total / (160 * 120 * 3), 3.0);
    EXPECT_LE(largest, 40);
}

TEST_F(BatchFrames, BadValuesAreUsageMistakesWithClearMessages)
{
    const std::string in = File("in.bmp");
    SaveBitmap(NoisePicture(20, 10, 1), in);
    struct Mistake
    {
        std::vector<std::string> arguments;
        std::string says; // part of the message
    };
    const std::vector<Mistake> mistakes = {
        { { "--frames", "0", in, File("k%d.bmp") }, "--frames takes a whole number from 1 to" },
        { { "--frames", "ten", in, File("k%d.bmp") }, "not 'ten'" },
        { { "--frames", "1000001", in, File("k%d.bmp") }, "--frames takes" },
        { { "--frames", "3", "--turns", "nan", in, File("k%d.bmp") }, "--turns takes" },
        { { "--frames", "3", "--turns", "1e9", in, File("k%d.bmp") }, "--turns takes" },
        { { "--turns", "2", in, File("out.bmp") }, "--turns goes with --frames" },
        { { "--apex-to", "3,4", in, File("out.bmp") }, "--apex-to goes with --frames" },
        { { "--frames", "3", "--apex-to", "3", in, File("k%d.bmp") },
            "--apex-to takes two numbers" },
        { { "--threads", "0", in, File("out.bmp") },
            "--threads takes a whole number from 1 to 256" },
        { { "--threads", "257", in, File("out.bmp") }, "--threads takes" },
        { { "--threads", "two", in, File("out.bmp") }, "--threads takes" },
        { { "--fill", "--size", "0x10", in, File("out.bmp") }, "--size takes WIDTHxHEIGHT" },
        { { "--fill", "--size", "640", in, File("out.bmp") }, "--size takes" },
        { { "--fill", "--size", "100000x100000", in, File("out.bmp") }, "--size takes" },
        { { "--size", "64x48", in, File("out.bmp") }, "--size goes with --fill" },
        { { "--frames", "3", "--fps", "0", in, File("out.y4m") }, "--fps takes" },
        { { "--fps", "25", in, File("out.bmp") }, "--fps goes with a YUV4MPEG2 stream" },
        { { "--frames", "3", in, File("out.bmp") }, "--frames needs an OUTPUT that holds frames" },
        { { "--frames", "3", in, File("k%s.bmp") }, "may hold one frame number field" },
        { { "--frames", "3", in, File("k%d-%d.bmp") }, "may hold one frame number field" },
        { { "--frames", "3", in, File("k%n.bmp") }, "may hold one frame number field" },
        { { "--frames", "3", in, File("k%-4d.bmp") }, "may hold one frame number field" },
        { { "--frames", "3", in, File("k%4") }, "may hold one frame number field" },
    };
    for (const Mistake& mistake : mistakes) {
        const ToolRun run = RunRenderTool(mistake.arguments, folder);
        EXPECT_EQ(run.exitCode, 2) << Shown(mistake.arguments);
        EXPECT_EQ(run.err.rfind("zentriscal-render: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(mistake.says), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // Nothing was written.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_TRUE(entry.path().filename() == "in.bmp"
            || entry.path().filename().string().rfind("tool.", 0) == 0)
            << entry.path();

    // A name with a % is a plain name without --frames, and %% is a % in a
    // frame name.
    EXPECT_EQ(RunRenderTool({ in, File("50%.bmp") }, folder).exitCode, 0);
    EXPECT_TRUE(fs::exists(File("50%.bmp")));
    EXPECT_EQ(RunRenderTool({ "--frames", "2", in, File("%%k%03d.bmp") }, folder).exitCode, 0);
    EXPECT_TRUE(fs::exists(File("%k000.bmp")));
    EXPECT_TRUE(fs::exists(File("%k001.bmp")));
}

// The tool running in the background, its standard output a pipe (or a
// file), until it is waited for.
class RunningTool
{
public:
    RunningTool(const std::vector<std::string>& arguments, const fs::path& errors, bool pipeOut)
    {
        std::vector<std::string> words { kRenderTool };
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv = test::ArgumentVector(words);
        int ends[2] = { -1, -1 };
        if (pipeOut && ::pipe(ends) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (pipeOut) {
            posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
            posix_spawn_file_actions_addclose(&actions, ends[0]);
            posix_spawn_file_actions_addclose(&actions, ends[1]);
        }
        posix_spawn_file_actions_addopen(
            &actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&child_, kRenderTool, &actions, nullptr, argv.data(), environ) != 0)
            child_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (pipeOut) {
            ::close(ends[1]);
            out_ = ends[0];
        }
    }
    ~RunningTool()
    {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            Wait();
        }
        if (out_ >= 0)
            ::close(out_);
    }

    bool Started() const { return child_ > 0; }
    void Interrupt() const { ::kill(child_, SIGINT); }

    // Reads exactly n bytes of its output, or what there is before it ends.
    std::string Read(std::size_t n) const
    {
        std::string bytes(n, '\0');
        std::size_t got = 0;
        while (got < n) {
            const ssize_t r = ::read(out_, bytes.data() + got, n - got);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            got += std::size_t(r);
        }
        bytes.resize(got);
        return bytes;
    }
    std::string ReadToEnd() const
    {
        std::string bytes;
        for (std::string chunk; !(chunk = Read(1 << 16)).empty();)
            bytes += chunk;
        return bytes;
    }

    // Its exit code, -1 if it did not exit normally.
    int Wait()
    {
        int status = 0;
        const pid_t child = child_;
        child_ = -1;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

private:
    pid_t child_ = -1;
    int out_ = -1;
};

// Interrupts a tool writing a stream of 64 x 48 frames on its standard
// output once the header and a whole first frame have come, and checks that
// the stream ends after its last whole frame, before the last of `frames`,
// with the message that counts them.
void ExpectStoppedAfterAWholeFrame(RunningTool& tool, const fs::path& errors, int frames)
{
    const std::string header
        = "YUV4MPEG2 W64 H48 F30:1 Ip A1:1 C420jpeg XYSCSS=420JPEG XCOLORRANGE=LIMITED\n";
    const std::size_t frameBytes = 6 + 64 * 48 + 2 * 32 * 24;
    const std::string start = tool.Read(header.size() + frameBytes);
    ASSERT_EQ(start.size(), header.size() + frameBytes);
    tool.Interrupt();
    const std::string rest = tool.ReadToEnd();
    EXPECT_EQ(tool.Wait(), 130);
    const Y4mStream stream = ReadY4m(start + rest, frameBytes - 6);
    EXPECT_EQ(stream.header, header);
    EXPECT_TRUE(stream.wellFormed) << "the stream ends inside a frame";
    EXPECT_GE(stream.frames.size(), 1u);
    EXPECT_LT(stream.frames.size(), std::size_t(frames));
    EXPECT_EQ(ReadText(errors),
        "zentriscal-render: Stopped after " + std::to_string(stream.frames.size()) + " of "
            + std::to_string(frames) + " frames.\n");
}

TEST_F(BatchFrames, CtrlCLeavesOnlyWholeFrameFiles)
{
    SaveBitmap(NoisePicture(200, 150, 6), File("in.bmp"));
    fs::create_directories(folder / "frames");
    // Frames are saved under a temporary name and renamed: the first rename
    // into the folder is the first whole frame.
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, (folder / "frames").c_str(), IN_MOVED_TO), 0);
    RunningTool tool(
        { "--frames", "100000", "--threads", "2", File("in.bmp"), File("frames/k%06d.bmp") },
        folder / "errors.txt", false);
    ASSERT_TRUE(tool.Started());
    pollfd event { watch, POLLIN, 0 };
    ASSERT_EQ(::poll(&event, 1, 120000), 1) << "no frame was written";
    tool.Interrupt();
    EXPECT_EQ(tool.Wait(), 130);
    ::close(watch);

    const std::string errors = ReadText(folder / "errors.txt");
    const std::string stopped = "zentriscal-render: Stopped after ";
    ASSERT_NE(errors.find(stopped), std::string::npos) << errors;
    const int written = std::atoi(errors.c_str() + errors.find(stopped) + stopped.size());
    EXPECT_NE(errors.find(" of 100000 frames.\n"), std::string::npos) << errors;
    ASSERT_GE(written, 1);
    ASSERT_LT(written, 100000);
    // Exactly frames 0 .. written - 1, each a whole picture, and nothing else.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder / "frames"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), std::size_t(written));
    for (int k = 0; k < written; ++k) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "k%06d.bmp", k);
        EXPECT_EQ(names[std::size_t(k)], expected);
    }
    HeldPicture last;
    last.LoadFromFile((folder / "frames" / names.back()).string());
    EXPECT_EQ(last.Width(), 200);
}

TEST_F(BatchFrames, CtrlCLeavesNoVideoFileAndAnOldOneAsItWas)
{
    SaveBitmap(NoisePicture(64, 48, 8), File("in.bmp"));
    fs::create_directories(folder / "video");
    const fs::path out = folder / "video" / "spin.mp4";
    std::ofstream(out, std::ios::binary) << "an older file";
    // The video is written into a new file beside its name: once that is
    // there, frames are being written.
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, (folder / "video").c_str(), IN_CREATE), 0);
    RunningTool tool({ "--frames", "1000000", "--quiet", File("in.bmp"), out.string() },
        folder / "errors.txt", false);
    ASSERT_TRUE(tool.Started());
    pollfd event { watch, POLLIN, 0 };
    ASSERT_EQ(::poll(&event, 1, 120000), 1) << "the video was not started";
    tool.Interrupt();
    EXPECT_EQ(tool.Wait(), 130);
    ::close(watch);

    const std::string errors = ReadText(folder / "errors.txt");
    EXPECT_NE(errors.find(" of 1000000 frames; " + out.string() + " was not written.\n"),
        std::string::npos)
        << errors;
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(folder / "video"))
        left.push_back(entry.path());
    EXPECT_EQ(left, std::vector<fs::path> { out });
    EXPECT_EQ(ReadText(out), "an older file");
}

TEST_F(BatchFrames, CtrlCEndsTheStreamAfterItsLastWholeFrame)
{
    SaveBitmap(NoisePicture(64, 48, 7), File("in.bmp"));
    RunningTool tool(
        { "--frames", "1000000", "--quiet", File("in.bmp"), "-" }, folder / "errors.txt", true);
    ASSERT_TRUE(tool.Started());
    ExpectStoppedAfterAWholeFrame(tool, folder / "errors.txt", 1000000);
}

// A video stopped by Ctrl+C while its stream waits for a reader: on one
// thread, and with its frames painted side by side on three, the stream
// ends after its last whole frame and the message counts the video's
// frames.
TEST_F(BatchFrames, CtrlCEndsAVideosStreamAfterItsLastWholeFrame)
{
    const int frameCount = 400;
    {
        std::ofstream video(File("in.y4m"), std::ios::binary);
        video << "YUV4MPEG2 W64 H48 F30:1 Ip A1:1 C420jpeg\n";
        for (int k = 0; k < frameCount; ++k)
            video << "FRAME\n"
                  << std::string(64 * 48, char(16 + k % 200))
                  << std::string(2 * 32 * 24, char(128));
    }
    for (const char* threads : { "1", "3" }) {
        SCOPED_TRACE(threads);
        RunningTool tool({ "--threads", threads, "--turns", "1", "--apex", "32,24", "--quiet",
                             File("in.y4m"), "-" },
            folder / "errors.txt", true);
        ASSERT_TRUE(tool.Started());
        // The pipe holds a few frames; the tool waits on it with the rest
        // of the video to come.
        ExpectStoppedAfterAWholeFrame(tool, folder / "errors.txt", frameCount);
    }
}

TEST_F(BatchFrames, StreamIntoAFifoIsWrittenInPlace)
{
    SaveBitmap(NoisePicture(40, 30, 8), File("in.bmp"));
    const fs::path fifo = folder / "video.y4m";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    RunningTool tool({ "--frames", "3", "--quiet", File("in.bmp"), fifo.string() },
        folder / "errors.txt", false);
    ASSERT_TRUE(tool.Started());
    // Opened without waiting for the writer, then waited on (for at most
    // two minutes, so that a tool that never opens it fails the test
    // instead of hanging it), then read to its end.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    pollfd ready { reader, POLLIN, 0 };
    ASSERT_EQ(::poll(&ready, 1, 120000), 1) << "the tool did not write into the FIFO";
    ASSERT_EQ(::fcntl(reader, F_SETFL, O_RDONLY), 0);
    std::string bytes;
    char chunk[4096];
    for (ssize_t got; (got = ::read(reader, chunk, sizeof chunk)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        ASSERT_GT(got, 0);
        bytes.append(chunk, std::size_t(got));
    }
    ::close(reader);
    EXPECT_EQ(tool.Wait(), 0) << ReadText(folder / "errors.txt");
    const Y4mStream stream = ReadY4m(bytes, 40 * 30 + 2 * 20 * 15);
    EXPECT_TRUE(stream.wellFormed);
    EXPECT_EQ(stream.frames.size(), 3u);
    EXPECT_TRUE(fs::is_fifo(fifo)) << "the FIFO was replaced";
}

} // namespace
