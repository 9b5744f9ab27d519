// The video reader on videos the ffmpeg command makes: sizes, rates, counts
// and pixels as ffmpeg itself decodes them, standard input, and every kind of
// bad input ending with its message.

#include "graphics/exceptions.h"
#include "graphics/safe_file_write.h"
#include "media/video_reader.h"
#include "media/video_test_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <thread>
#include <unistd.h>

namespace zentriscal::test {
namespace {

// The three videos lie in one folder shared through a static pointer: SetUpTestSuite makes it
// before the first test and TearDownTestSuite deletes it after the last, so Named works only
// between the two. A test that adds a file to it must pick a name that none of the three has.
class VideoReaderTest : public ::testing::Test
{
protected:
    // The videos every test reads, made once.
    static void SetUpTestSuite()
    {
        folder_ = new ScratchFolder;
        Ffmpeg(*folder_,
            { "-f", "lavfi", "-i", "testsrc=size=96x64:rate=25:duration=1", "-f", "lavfi", "-i",
                "sine=frequency=440:duration=1", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a",
                "aac", "-movflags", "+faststart", Named("clip.mp4") });
        Ffmpeg(*folder_,
            { "-f", "lavfi", "-i", "testsrc=size=96x64:rate=25:duration=1", "-f", "yuv4mpegpipe",
                "-pix_fmt", "yuv420p", Named("clip.y4m") });
        Ffmpeg(*folder_,
            { "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "aac",
                Named("tone.m4a") });
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    static std::string Named(const std::string& name) { return *folder_ / name; }

    static ScratchFolder* folder_;
};

ScratchFolder* VideoReaderTest::folder_ = nullptr;

// The frames ffmpeg decodes from the file, as 32-bit BGRA pixels.
std::vector<Image> FramesDecodedByFfmpeg(
    const ScratchFolder& folder, const std::string& file, int width, int height)
{
    const std::string raw = folder / "frames.bgra";
    Ffmpeg(folder, { "-i", file, "-f", "rawvideo", "-pix_fmt", "bgra", raw });
    const Bytes bytes = ReadAll(raw);
    const std::size_t frameBytes = std::size_t(width) * std::size_t(height) * 4;
    std::vector<Image> frames;
    // A tail shorter than a frame is left out, so callers check the count. At 96 x 64 a frame is
    // 24576 bytes, and 614400 bytes give 25 pictures.
    for (std::size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        frames.emplace_back(width, height);
        // One copy fills the whole picture, which relies on Image keeping its rows one after
        // another without gaps. The bytes B, G, R, A read as 0xAARRGGBB words on a little-endian
        // machine.
        std::memcpy(frames.back().ScanLine(0), bytes.data() + at, frameBytes);
    }
    return frames;
}

TEST_F(VideoReaderTest, ReadsEveryFrameAsFfmpegDecodesIt)
{
    for (const char* name : { "clip.mp4", "clip.y4m" }) {
        SCOPED_TRACE(name);
        VideoReader reader(Named(name));
        EXPECT_EQ(reader.Width(), 96);
        EXPECT_EQ(reader.Height(), 64);
        EXPECT_EQ(reader.Rate().numerator, 25);
        EXPECT_EQ(reader.Rate().denominator, 1);
        EXPECT_EQ(reader.FrameCount(), 25);

        const std::vector<Image> expected = FramesDecodedByFfmpeg(*folder_, Named(name), 96, 64);
        ASSERT_EQ(expected.size(), 25u);
        Image frame;
        std::size_t k = 0;
        for (; reader.Next(frame); ++k) {
            // Stopping here keeps expected[k] in range should the reader give too many frames; too
            // few show in the count after the loop.
            ASSERT_LT(k, expected.size());
            // The same decoder; the conversion to RGB may round a step apart.
            EXPECT_GT(Psnr(expected[k], frame), 38.0) << "frame " << k;
            // The highest byte of a pixel is its alpha: a decoded frame must be fully opaque.
            EXPECT_EQ(frame.ScanLine(0)[0] >> 24, 0xFFu);
        }
        EXPECT_EQ(k, expected.size());
        // Asking again after the end must give false again, not throw or start over.
        EXPECT_FALSE(reader.Next(frame));
    }
}

// The colour conversion writes whole vector blocks of pixels: a frame whose
// width is no multiple of the block must still come whole, and nothing may be
// written past its rows (the heap's own records lay there: the standard
// library or the address sanitizer stops the run when they are overwritten).
// Widths of whole blocks (32, 64, 160) are converted straight into the frame.
TEST_F(VideoReaderTest, ReadsFramesOfAnyWidthWithinTheirRows)
{
    ScratchFolder folder;
    for (const int width : { 1, 2, 3, 5, 17, 32, 40, 56, 64, 72, 104, 160, 200 }) {
        SCOPED_TRACE(width);
        const std::string name = folder / ("w" + std::to_string(width) + ".y4m");
        Ffmpeg(folder,
            { "-f", "lavfi", "-i",
                "testsrc=size=" + std::to_string(width) + "x16:rate=5:duration=1", "-f",
                "yuv4mpegpipe", "-pix_fmt", "yuv420p", name });
        const std::vector<Image> expected = FramesDecodedByFfmpeg(folder, name, width, 16);
        ASSERT_EQ(expected.size(), 5u);
        VideoReader reader(name);
        Image frame;
        std::size_t k = 0;
        for (; reader.Next(frame); ++k) {
            ASSERT_LT(k, expected.size());
            ASSERT_EQ(frame.Width(), width);
            ASSERT_EQ(frame.Height(), 16);
            EXPECT_GT(Psnr(expected[k], frame), 30.0) << "frame " << k;
        }
        EXPECT_EQ(k, expected.size());
    }
}

TEST_F(VideoReaderTest, TellsWhetherTheFileHasAudio)
{
    EXPECT_TRUE(VideoReader(Named("clip.mp4")).HasAudio());
    EXPECT_FALSE(VideoReader(Named("clip.y4m")).HasAudio());
}

TEST_F(VideoReaderTest, ReadsAStreamOnStandardInput)
{
    // The pipe takes the place of descriptor 0 for the whole process, so the old one is kept and
    // put back for the tests that follow.
    const int saved = ::dup(STDIN_FILENO);
    const int stream = ::open(Named("clip.y4m").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(stream, 0);
    // A pipe, as a stream comes: it cannot seek.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const Bytes bytes = ReadAll(Named("clip.y4m"));
    ::close(stream);
    // The file is about 230 kB (25 frames of 9222 bytes and a header), more than a pipe usually
    // holds, so writing it all before reading would block. The feeder writes while the reader
    // reads, and closing its end of the pipe is what tells the reader that the stream is over.
    std::thread feeder([&] {
        WriteAllBytes(ends[1], bytes.data(), bytes.size());
        ::close(ends[1]);
    });
    ::dup2(ends[0], STDIN_FILENO);
    ::close(ends[0]);
    std::int64_t frames = 0;
    // An exception must not escape here: it would skip the join, and destroying a std::thread that
    // was not joined ends the program. FailureOf turns it into text, which is checked once
    // standard input is back in place.
    std::string failure = FailureOf([&] {
        VideoReader reader("-");
        EXPECT_EQ(reader.Width(), 96);
        Image frame;
        while (reader.Next(frame))
            ++frames;
    });
    // The feeder uses `ends` and `bytes` by reference, so it must be done before they go out of
    // scope.
    feeder.join();
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(frames, 25);
}

TEST_F(VideoReaderTest, ReadsAOnePixelVideoExactly)
{
    // One grey pixel in YUV4MPEG2: Y 126, Cb = Cr = 128 in the limited range
    // is (128, 128, 128) as RGB, give or take the conversion's rounding.
    std::string y4m = "YUV4MPEG2 W1 H1 F10:1 Ip A1:1 C420jpeg XCOLORRANGE=LIMITED\n";
    // Each frame is its FRAME line and three bytes, one for each plane: in 4:2:0 a 1 x 1 picture
    // has its chroma planes rounded up to 1 x 1. Y 126 becomes (126 - 16) x 255 / 219, about
    // 128.1.
    for (int k = 0; k < 3; ++k)
        y4m += std::string("FRAME\n") + char(126) + char(128) + char(128);
    const std::string name = Named("pixel.y4m");
    WriteAll(name, Bytes(y4m.begin(), y4m.end()));
    VideoReader reader(name);
    EXPECT_EQ(reader.Width(), 1);
    EXPECT_EQ(reader.Height(), 1);
    Image frame;
    int frames = 0;
    while (reader.Next(frame)) {
        ++frames;
        const std::uint32_t pixel = frame.ScanLine(0)[0];
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(int((pixel >> shift) & 0xFF), 128, 1) << std::hex << pixel;
    }
    EXPECT_EQ(frames, 3);
}

// One row of the table below: a way to make an input, and the message that reading it must end
// with. `make` gets the names of the shared videos so that it can write cut copies into its own
// folder and leave the originals alone.
struct BadInput
{
    const char* what;
    // Makes the input in the folder and returns its name.
    std::function<std::string(const ScratchFolder&, const std::string& clipMp4,
        const std::string& clipY4m, const std::string& tone)>
        make;
    // The message, with <name> standing for the file's name.
    const char* message;
};

std::string Replaced(std::string text, const std::string& name)
{
    // Only the first <name> is replaced, 6 being its length; a text without it comes back as it
    // is.
    const auto at = text.find("<name>");
    return at == std::string::npos ? text : text.replace(at, 6, name);
}

std::string Written(const ScratchFolder& folder, const std::string& name, const Bytes& bytes)
{
    WriteAll(folder / name, bytes);
    return folder / name;
}

Bytes Head(const std::string& file, std::size_t keep)
{
    Bytes bytes = ReadAll(file);
    // The min matters: resizing to more than the file holds would add zero bytes at the end.
    bytes.resize(std::min(keep, bytes.size()));
    return bytes;
}

TEST_F(VideoReaderTest, BadInputEndsWithAMessageNamingTheFile)
{
    const std::vector<BadInput> cases = {
        { "a missing file",
            [](const ScratchFolder& f, auto&, auto&, auto&) { return f / "missing.mp4"; },
            "Cannot open file <name>: it does not exist" },
        { "a folder",
            [](const ScratchFolder& f, auto&, auto&, auto&) {
                std::filesystem::create_directory(f / "folder.mp4");
                return f / "folder.mp4";
            },
            "Cannot open file <name>: it is a folder" },
        { "an empty file",
            [](const ScratchFolder& f, auto&, auto&, auto&) { return Written(f, "empty.mp4", {}); },
            "Cannot open file <name>: it is not a video Zentriscal reads" },
        { "bytes of no video format",
            [](const ScratchFolder& f, auto&, auto&, auto&) {
                return Written(f, "text.mp4", Bytes(4000, 'x'));
            },
            "Cannot open file <name>: it is not a video Zentriscal reads" },
        { "audio alone",
            [](const ScratchFolder&, auto&, auto&, const std::string& tone) { return tone; },
            "Cannot open file <name>: it holds no video" },
        { "a stream of zero frames",
            [](const ScratchFolder& f, auto&, auto&, auto&) {
                // A whole header with no FRAME line after it, so the input is known as a video and
                // fails only for its lack of frames.
                const std::string header = "YUV4MPEG2 W16 H16 F25:1 C420jpeg\n";
                return Written(f, "none.y4m", Bytes(header.begin(), header.end()));
            },
            "Cannot open file <name>: it holds no frames" },
        { "frames beyond the picture size rule",
            [](const ScratchFolder& f, auto&, auto&, auto&) {
                // 20000 x 20000 is 400000000 pixels, over the limit of 268435456. No pixel bytes
                // follow FRAME, so the size in the header has to be refused before a missing frame
                // is noticed.
                const std::string header = "YUV4MPEG2 W20000 H20000 F25:1 C420jpeg\nFRAME\n";
                return Written(f, "huge.y4m", Bytes(header.begin(), header.end()));
            },
            "Cannot open file <name>: the video is too large (20000 x 20000 pixels; the most is "
            "268435456)" },
        { "a stream cut short in a frame",
            [](const ScratchFolder& f, auto&, const std::string& y4m, auto&) {
                // The header, two frames and half of the third.
                const std::size_t header = ReadAll(y4m).size() - 25 * (6 + 96 * 64 * 3 / 2);
                // A frame is 6 bytes of FRAME line and 96 x 64 x 3 / 2 = 9216 bytes of samples,
                // 9222 together; taking 25 of them from the file's size leaves the header's
                // length. The cut keeps that and 2.5 x 9222 = 23055 bytes.
                return Written(f, "cut.y4m", Head(y4m, header + 2.5 * (6 + 96 * 64 * 3 / 2)));
            },
            "Cannot open file <name>: it is damaged or cut short" },
        { "an MP4 cut short in its frames",
            [](const ScratchFolder& f, const std::string& mp4, auto&, auto&) {
                // clip.mp4 is made with +faststart, which puts its index at the front, so this cut
                // takes away frames. The 600 bytes kept in the last case end inside the index, and
                // the message is another one.
                return Written(f, "cut.mp4", Head(mp4, ReadAll(mp4).size() * 2 / 3));
            },
            "Cannot open file <name>: it is damaged or cut short" },
        { "an MP4 whose atoms ask FFmpeg for more memory than it gives at once",
            [](const ScratchFolder&, auto&, auto&, auto&) -> std::string {
                return std::string(ZENTRISCAL_SOURCE_DIR)
                    + "/fuzz/corpus/video_reader/mp4-dref-out-of-memory.mp4";
            },
            "Cannot open file <name>: it is damaged or cut short" },
        { "an MP4 cut short in its index",
            [](const ScratchFolder& f, const std::string& mp4, auto&, auto&) {
                return Written(f, "index.mp4", Head(mp4, 600));
            },
            "Cannot open file <name>: it is not a video Zentriscal reads" },
    };
    for (const BadInput& bad : cases) {
        SCOPED_TRACE(bad.what);
        ScratchFolder folder;
        const std::string name
            = bad.make(folder, Named("clip.mp4"), Named("clip.y4m"), Named("tone.m4a"));
        // An input may fail when the reader is made or only while frames are read, so both happen
        // inside the lambda.
        const std::string failure = FailureOf([&] {
            VideoReader reader(name);
            Image frame;
            while (reader.Next(frame)) { }
        });
        EXPECT_EQ(failure, Replaced(bad.message, name));
    }
}

// Only the containers that --help names are read: whatever else FFmpeg could
// make of the bytes (a raw elementary stream, a picture of an image
// sequence, text before a container's header) is refused before any of its
// parsers runs on them, and the listed containers still open.
TEST_F(VideoReaderTest, ReadsTheListedContainersAndRefusesAnyOther)
{
    ScratchFolder folder;
    const std::vector<std::string> source
        = { "-f", "lavfi", "-i", "testsrc=size=32x16:rate=10:duration=0.5" };
    // Runs ffmpeg with the source, then the output options, then the name. The order matters, as
    // ffmpeg applies options to the file that follows them. An -f among them sets the container
    // whatever the name's extension says.
    const auto made = [&](const std::string& name, const std::vector<std::string>& output) {
        std::vector<std::string> arguments = source;
        arguments.insert(arguments.end(), output.begin(), output.end());
        arguments.push_back(folder / name);
        Ffmpeg(folder, arguments);
        return folder / name;
    };
    struct Listed
    {
        const char* name;
        std::vector<std::string> output;
    };
    const std::vector<Listed> listed = {
        { "mpeg4.avi", { "-c:v", "mpeg4" } },
        { "vp9.webm", { "-c:v", "libvpx-vp9" } },
        { "h264.mkv", { "-c:v", "libx264" } },
        { "theora.ogv", { "-c:v", "libtheora" } },
        { "mpeg2.mpg", { "-c:v", "mpeg2video" } },
        { "h264.ts", { "-c:v", "libx264" } },
        { "h264.mov", { "-c:v", "libx264" } },
    };
    for (const Listed& video : listed) {
        SCOPED_TRACE(video.name);
        VideoReader reader(made(video.name, video.output));
        Image frame;
        int frames = 0;
        while (reader.Next(frame))
            ++frames;
        // Half a second at 10 frames a second.
        EXPECT_EQ(frames, 5);
        // This is read after the Next that returned false, so a Next without a frame must leave
        // the last picture in place.
        EXPECT_EQ(frame.Width(), 32);
    }

    const std::string avi = made("inner.avi", { "-c:v", "mpeg4" });
    const Bytes aviBytes = ReadAll(avi);
    // The AVI after this line of text is whole, so the text before its header is the only reason
    // to refuse the file.
    Bytes textThenAvi = { 'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n' };
    textThenAvi.insert(textThenAvi.end(), aviBytes.begin(), aviBytes.end());
    // raw.mp4 and raw.mkv bear the extensions of listed containers over contents of another kind,
    // so an extension alone must not let a file in.
    const std::vector<std::string> refused = {
        // FFmpeg alone reads each of these as a video.
        made("raw.mp4", { "-c:v", "mpeg4", "-f", "m4v" }),
        made("raw.mkv", { "-c:v", "libx264", "-f", "h264" }),
        made("picture.mp4", { "-frames:v", "1", "-f", "image2", "-c:v", "png" }),
        Written(folder, "text-then-avi.avi", textThenAvi),
    };
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FailureOf([&] {
            VideoReader reader(name);
            Image frame;
            while (reader.Next(frame)) { }
        }),
            "Cannot open file " + name + ": it is not a video Zentriscal reads");
        // ffprobe finds a video in the same file, so the refusal is the reader's own rule and not
        // a failure of FFmpeg to read it.
        EXPECT_EQ(Probe(folder, name, "v:0", "codec_type"), "codec_type=video\n");
    }
}

TEST_F(VideoReaderTest, AStoppedReadEndsWithItsMessage)
{
    VideoReader reader(Named("clip.y4m"));
    Image frame;
    // One frame is read first so that Stop comes amid the video, with 24 of its 25 frames still to
    // go.
    ASSERT_TRUE(reader.Next(frame));
    reader.Stop();
    // A stopped read has to throw: if Next returned false instead, the caller would take it for
    // the video's normal end.
    EXPECT_EQ(FailureOf([&] {
        while (reader.Next(frame)) { }
    }),
        "Reading video file " + Named("clip.y4m") + " was stopped");
}

} // namespace
} // namespace zentriscal::test
