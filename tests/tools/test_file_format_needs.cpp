// Which jobs of zentriscal-render need the picture and video libraries: a
// BMP file read and BMP files written need neither.

#include "tools/file_format_library.h"

#include <gtest/gtest.h>

#include <string>

namespace zentriscal::test {
namespace {

struct Job
{
    const char* input;
    const char* output;
    bool needs;
};

constexpr Job kJobs[] = {
    { "in.bmp", "out.bmp", false },
    { "In.BMP", "folder/out.Bmp", false },
    { "in.bmp", "frame-%03d.bmp", false }, // numbered BMP files
    { "in.bmp", "out.png", true },
    { "in.png", "out.bmp", true },
    { "in.bmp", "-", true }, // standard output: any format
    { "-", "out.bmp", true }, // standard input: any picture or a video stream
    { "in.mp4", "out.bmp", true },
    { "in.bmp", "out.mp4", true },
    { "in.bmp", "out.y4m", true },
    { "pictures.bmp/in", "out.bmp", true }, // a folder's extension is none
    { "in", "out.bmp", true },
    { "in.bmp", "out.bmp.png", true },
};

TEST(FileFormatNeeds, OnlyBmpInAndOutGoesWithoutThem)
{
    for (const Job& job : kJobs)
        EXPECT_EQ(tools::NeedsFileFormats(job.input, job.output), job.needs)
            << job.input << " -> " << job.output;
}

} // namespace
} // namespace zentriscal::test
