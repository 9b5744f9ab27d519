// The video writer: 60 frames into each format, counted by ffprobe (webpmux
// for WebP) and read back; odd sizes; audio copied; and nothing left under
// the final name by a cancelled or failed export.

#include "common/tiny_file_system.h"
#include "graphics/exceptions.h"
#include "media/video_reader.h"
#include "media/video_test_files.h"
#include "media/video_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace zentriscal::test {
namespace {

constexpr FrameRate kRate { 30, 1 };

// Frame k is PatternFrame(width, height, k), so a test can make the same frame again for
// comparison without keeping what was written. Finish is not called here: the caller finishes,
// aborts or drops the writer.
void WritePattern(VideoWriter& writer, int width, int height, int frames)
{
    for (int k = 0; k < frames; ++k)
        writer.Write(PatternFrame(width, height, k));
}

struct Format
{
    const char* extension;
    // 0 also marks the format whose frames are counted by webpmux and not read back, so a format
    // that can be read back needs a value above 0.
    double leastPsnr; // of a frame read back against the one written
};

// The pattern's sharp red square loses most to 4:2:0 chroma, GIF's to its
// dithered palette; a wrong colour matrix or channel order costs far more.
const Format kFormats[] = { { "mp4", 27 }, { "webm", 27 }, { "gif", 24 }, { "webp", 0 } };

// The video reader reads only the containers a video INPUT may be; a GIF it
// writes is read back through ffmpeg's own decoder, its frames stored
// losslessly (raw BGRA in AVI).
std::string ReadableCopy(const ScratchFolder& folder, const std::string& name)
{
    // The length is checked first because size() - 4 would wrap around for a shorter name.
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".gif") != 0)
        return name;
    // The copy lies beside the original, pattern.gif giving pattern.gif.avi, so a test must list
    // its folder's names before it calls this.
    const std::string copy = name + ".avi";
    Ffmpeg(folder, { "-i", name, "-c:v", "rawvideo", "-pix_fmt", "bgra", copy });
    return copy;
}

TEST(VideoWriterTest, WritesSixtyFramesInEveryFormat)
{
    ScratchFolder folder;
    for (const Format& format : kFormats) {
        VideoWriter writer(folder / (std::string("pattern.") + format.extension), 160, 90, kRate);
        WritePattern(writer, 160, 90, 60);
        writer.Finish();
    }
    // Nothing but the four files: no temporary file stays.
    EXPECT_EQ(folder.Names(),
        (std::vector<std::string> {
            "pattern.gif", "pattern.mp4", "pattern.webm", "pattern.webp" }));

    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.extension);
        const std::string name = folder / (std::string("pattern.") + format.extension);
        if (format.leastPsnr == 0) {
            // This FFmpeg writes animated WebP but does not decode it.
            EXPECT_EQ(WebpFrames(folder, name), 60);
            continue;
        }
        EXPECT_EQ(ProbedFrames(folder, name), 60);
        VideoReader reader(ReadableCopy(folder, name));
        EXPECT_EQ(reader.Width(), 160);
        EXPECT_EQ(reader.Height(), 90);
        EXPECT_NEAR(reader.Rate().PerSecond(), 30, 0.01);
        Image frame;
        int k = 0;
        // Frame k is held against pattern k, so a frame lost, repeated or out of place lowers the
        // PSNR as well as upsetting the count.
        for (; reader.Next(frame); ++k)
            EXPECT_GT(Psnr(PatternFrame(160, 90, k), frame), format.leastPsnr) << "frame " << k;
        EXPECT_EQ(k, 60);
    }
}

TEST(VideoWriterTest, KeepsFlatColours)
{
    // Flat frames are coded near exactly: a wrong matrix, range or channel
    // order shows as a colour many steps off.
    ScratchFolder folder;
    const std::uint32_t colours[]
        = { 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF808080u, 0xFFFFFFFFu, 0xFF203040u };
    for (const char* extension : { "mp4", "webm", "gif" }) {
        SCOPED_TRACE(extension);
        const std::string name = folder / (std::string("flat.") + extension);
        VideoWriter writer(name, 64, 64, kRate);
        for (const std::uint32_t colour : colours) {
            Image frame(64, 64);
            // Fills all 64 x 64 pixels from the start of the first row, which needs the rows to
            // follow one another without gaps.
            std::fill(frame.ScanLine(0), frame.ScanLine(0) + 64 * 64, colour);
            writer.Write(frame);
        }
        // An unfinished export leaves no file under its name, so the reader can be made only after
        // this.
        writer.Finish();
        VideoReader reader(ReadableCopy(folder, name));
        Image frame;
        for (const std::uint32_t colour : colours) {
            ASSERT_TRUE(reader.Next(frame));
            // The centre pixel lies far from the borders. For 0xFF203040 the loop compares 0x40,
            // 0x30 and 0x20 in turn, each to within 4, and leaves alpha out.
            const std::uint32_t middle = frame.ScanLine(32)[32];
            for (int shift = 0; shift < 24; shift += 8)
                EXPECT_NEAR(int(middle >> shift & 0xFF), int(colour >> shift & 0xFF), 4)
                    << std::hex << colour << " read as " << middle;
        }
    }
}

TEST(VideoWriterTest, Mp4IsReadyToPlayWhileItLoads)
{
    ScratchFolder folder;
    const std::string name = folder / "start.mp4";
    VideoWriter writer(name, 64, 48, kRate);
    WritePattern(writer, 64, 48, 5);
    writer.Finish();
    // +faststart: the index ("moov") comes before the frames ("mdat").
    const Bytes bytes = ReadAll(name);
    // A string built from iterators keeps NUL bytes, so find searches the whole file.
    const std::string text(bytes.begin(), bytes.end());
    ASSERT_NE(text.find("moov"), std::string::npos);
    EXPECT_LT(text.find("moov"), text.find("mdat"));
    EXPECT_NE(
        Probe(folder, name, "v:0", "pix_fmt,profile").find("pix_fmt=yuv420p"), std::string::npos);
}

TEST(VideoWriterTest, OddSizesArePaddedForH264AndKeptElsewhere)
{
    ScratchFolder folder;
    const struct
    {
        const char* extension;
        // H.264 in 4:2:0 needs even sides, so 65 x 49 is stored as 66 x 50; the other two formats
        // keep the size.
        int storedWidth;
        int storedHeight;
    } cases[] = { { "mp4", 66, 50 }, { "webm", 65, 49 }, { "gif", 65, 49 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        const std::string name = folder / (std::string("odd.") + c.extension);
        VideoWriter writer(name, 65, 49, kRate);
        WritePattern(writer, 65, 49, 10);
        writer.Finish();
        VideoReader reader(ReadableCopy(folder, name));
        EXPECT_EQ(reader.Width(), c.storedWidth);
        EXPECT_EQ(reader.Height(), c.storedHeight);
        Image frame;
        ASSERT_TRUE(reader.Next(frame));
        // The padding repeats the last column and row.
        const int right = c.storedWidth - 1;
        const int bottom = c.storedHeight - 1;
        // For mp4 this compares the blue of column 65, the padding, with column 64, the last one
        // written. For webm and gif `right` is 64 itself, so the difference is 0.
        EXPECT_LT(
            std::abs(int(frame.ScanLine(20)[right] & 0xFF) - int(frame.ScanLine(20)[64] & 0xFF)),
            12);
        // The same for green in column 10: for mp4, stored row 49 against row 48.
        EXPECT_LT(std::abs(int(frame.ScanLine(bottom)[10] >> 8 & 0xFF)
                      - int(frame.ScanLine(48)[10] >> 8 & 0xFF)),
            12);
    }
}

TEST(VideoWriterTest, WritesOnePixelFrames)
{
    ScratchFolder folder;
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.extension);
        const std::string name = folder / (std::string("pixel.") + format.extension);
        VideoWriter writer(name, 1, 1, kRate);
        // Frames that differ: WebP merges equal ones into one longer frame.
        for (const std::uint32_t colour : { 0xFF000000u, 0xFF808080u, 0xFFFFFFFFu }) {
            Image frame(1, 1);
            frame.ScanLine(0)[0] = colour;
            writer.Write(frame);
        }
        writer.Finish();
        if (format.leastPsnr == 0)
            EXPECT_EQ(WebpFrames(folder, name), 3);
        else
            EXPECT_EQ(ProbedFrames(folder, name), 3);
    }
}

TEST(VideoWriterTest, CopiesTheAudioOfTheSourceVideo)
{
    ScratchFolder folder;
    const std::string source = folder / "source.mp4";
    Ffmpeg(folder,
        { "-f", "lavfi", "-i", "testsrc=size=128x72:rate=30:duration=2", "-f", "lavfi", "-i",
            "sine=frequency=440:duration=2", "-c:v", "libx264", "-c:a", "aac", source });
    const std::string name = folder / "through.mp4";
    {
        VideoReader reader(source);
        // The last argument names the file whose audio is copied. CopiesAudio can answer as soon
        // as the writer is made, before the first frame.
        VideoWriter writer(name, reader.Width(), reader.Height(), reader.Rate(), source);
        EXPECT_TRUE(writer.CopiesAudio());
        Image frame;
        while (reader.Next(frame))
            writer.Write(frame);
        writer.Finish();
    }
    EXPECT_EQ(ProbedFrames(folder, name), 60);
    const std::string audio = Probe(folder, name, "a:0", "codec_name,duration");
    EXPECT_NE(audio.find("codec_name=aac"), std::string::npos) << audio;
    const auto at = audio.find("duration=");
    ASSERT_NE(at, std::string::npos);
    // 9 is the length of "duration=", so atof starts at the number and stops at the end of its
    // line. The 0.05 s leaves room for AAC storing sound in whole blocks of samples.
    EXPECT_NEAR(std::atof(audio.c_str() + at + 9), 2.0, 0.05);

    // WebM does not take AAC: the video is written without it.
    VideoWriter webm(folder / "through.webm", 128, 72, kRate, source);
    // Audio that the container cannot take is no error: the writer is made all the same, and
    // CopiesAudio tells the caller.
    EXPECT_FALSE(webm.CopiesAudio());
}

TEST(VideoWriterTest, AnUnfinishedFileLeavesNothingAndKeepsWhatWasThere)
{
    ScratchFolder folder;
    const Bytes before { 'o', 'l', 'd' };
    WriteAll(folder / "kept.mp4", before);
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.extension);
        {
            VideoWriter aborted(
                folder / (std::string("aborted.") + format.extension), 32, 32, kRate);
            WritePattern(aborted, 32, 32, 5);
            aborted.Abort();
            // Abort is final: a later Write must throw and not begin the file again.
            EXPECT_THROW(aborted.Write(PatternFrame(32, 32, 0)), InvalidOperationError);
        }
        {
            // Neither Finish nor Abort is called, so the destructor at the end of this block has
            // to clear the file away.
            VideoWriter dropped(
                folder / (std::string("dropped.") + format.extension), 32, 32, kRate);
            WritePattern(dropped, 32, 32, 5);
        }
    }
    {
        // An export over an existing file must leave the old bytes alone until it is finished, so
        // the frames cannot go straight into the file of that name.
        VideoWriter replacing(folder / "kept.mp4", 32, 32, kRate);
        WritePattern(replacing, 32, 32, 5);
        replacing.Abort();
    }
    // By now the writers are destroyed. Exactly one name may be left, which rules out temporary
    // files as well as the aborted and dropped ones.
    EXPECT_EQ(folder.Names(), std::vector<std::string> { "kept.mp4" });
    EXPECT_EQ(ReadAll(folder / "kept.mp4"), before);
}

TEST(VideoWriterTest, FailuresNameTheFileAndLeaveNothing)
{
    ScratchFolder folder;
    // The writer must not make the missing folder: the check for an empty folder at the end would
    // find it.
    const std::string noFolder = folder / "missing/out.mp4";
    EXPECT_EQ(
        FailureOf([&] { VideoWriter(noFolder, 32, 32, kRate); }), "Cannot create file " + noFolder);
    const std::string unknown = folder / "out.avi";
    EXPECT_EQ(FailureOf([&] { VideoWriter(unknown, 32, 32, kRate); }),
        "Cannot write video file " + unknown
            + ": its extension is none of .mp4, .webm, .gif, .webp");
    const std::string mismatched = folder / "size.webm";
    EXPECT_EQ(FailureOf([&] {
        // Here the constructor succeeds and Write throws. The exception destroys the writer, which
        // has to remove what it had begun before the folder is checked.
        VideoWriter writer(mismatched, 32, 32, kRate);
        writer.Write(PatternFrame(33, 32, 0));
    }),
        "Cannot write video file " + mismatched
            + ": a frame of 33 x 32 pixels among frames of 32 x 32");
    EXPECT_TRUE(folder.Names().empty());
}

TEST(VideoWriterTest, AFullDiskEndsWithAMessageAndLeavesNothing)
{
    ScratchFolder folder;
    // Declared after the folder and so destroyed before it: the disk must be gone when the folder
    // that holds it is removed.
    TinyFileSystem disk(folder.Path() / "disk");
    if (!disk.Mounted())
        GTEST_SKIP() << "no small file system to fill: " << disk.Reason();
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.extension);
        const std::string name = (folder.Path() / "disk" / "full.").string() + format.extension;
        // Encoders hold data back, so a full disk may show in a Write or only in Finish; the
        // lambda takes in both.
        const std::string failure = FailureOf([&] {
            // Noise: far more than 64 KiB in every format.
            VideoWriter writer(name, 128, 128, kRate);
            std::uint32_t seed = 12345;
            Image frame(128, 128);
            for (int k = 0; k < 30; ++k) {
                for (int i = 0; i < 128 * 128; ++i) {
                    seed = seed * 1664525u + 1013904223u;
                    // The shift leaves 24 bits of the seed for the colours, under an alpha of
                    // 0xFF. The start value is fixed, so each format gets the same noise on each
                    // run.
                    frame.ScanLine(0)[i] = 0xFF000000u | (seed >> 8);
                }
                writer.Write(frame);
            }
            writer.Finish();
        });
        // rfind from position 0 can match only at the very start, so this tests for a prefix. The
        // reason that follows it is left open.
        EXPECT_EQ(failure.rfind("Cannot write video file " + name + ": ", 0), 0u) << failure;
        // An empty disk also gives the next format the same room to start with.
        EXPECT_TRUE(std::filesystem::is_empty(folder.Path() / "disk"));
    }
}

} // namespace
} // namespace zentriscal::test
