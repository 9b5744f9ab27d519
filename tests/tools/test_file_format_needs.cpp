// Which jobs of zentriscal-render need the picture formats: a BMP file read
// and BMP files or a video written need none.

#include "tools/file_format_library.h"

#include <gtest/gtest.h>

#include <string>

namespace zentriscal::test {
namespace {

struct Job
{
    const char* input;
    const char* output;
    bool writesPictures;
    bool needs;
};

constexpr Job kJobs[] = {
    { "in.bmp", "out.bmp", true, false },
    { "In.BMP", "folder/out.Bmp", true, false },
    { "in.bmp", "frame-%03d.bmp", true, false }, // numbered BMP files
    { "in.bmp", "out.png", true, true },
    { "in.png", "out.bmp", true, true },
    { "in.bmp", "-", true, true }, // standard output: any format
    { "-", "out.bmp", true, true }, // standard input: any picture or a video stream
    { "in.mp4", "out.bmp", true, true },
    { "in.bmp", "out.mp4", false, false }, // a video of the picture's frames
    { "in.bmp", "out.y4m", false, false },
    { "in.png", "out.y4m", false, true },
    { "in.bmp", "-", false, false }, // frames on standard output: a video stream
    { "pictures.bmp/in", "out.bmp", true, true }, // a folder's extension is none
    { "in", "out.bmp", true, true },
    { "in.bmp", "out.bmp.png", true, true },
};

TEST(FileFormatNeeds, OnlyBmpInAndBmpOrVideoOutGoesWithoutThem)
{
    for (const Job& job : kJobs)
        EXPECT_EQ(tools::NeedsFileFormats(job.input, job.output, job.writesPictures), job.needs)
            << job.input << " -> " << job.output;
}

} // namespace
} // namespace zentriscal::test
