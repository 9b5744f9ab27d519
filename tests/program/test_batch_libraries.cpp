// zentriscal-render maps Qt's libraries only for a job of pictures beyond
// BMP, and FFmpeg's only for a job of video files, each from its module
// beside it; without the modules a BMP job still runs, and any other fails
// naming the module it needs.

#include "batch_tool_fixture.h"

#include "graphics/image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zentriscal::test {
namespace {

// The caller's environment with the dynamic loader telling every library it
// maps on standard error.
ToolRunOptions WithLoaderReport()
{
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable)
        variables.emplace_back(*variable);
    variables.emplace_back("LD_DEBUG=files");
    return ToolRunOptions::Environment(std::move(variables));
}

Image Detailed()
{
    Image picture(48, 36);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            picture.canvas.SetPixel(
                x, y, RgbColour(std::uint8_t(x * 5), std::uint8_t(y * 7), std::uint8_t(x * y)));
    return picture;
}

class BatchToolLibraries : public BatchRenderFolder
{
};

TEST_F(BatchToolLibraries, AJobMapsQtForPictureFilesBeyondBmpAndFfmpegForVideoFilesOnly)
{
    SaveBitmap(Detailed(), folder / "in.bmp");
    ASSERT_EQ(RunRenderTool({ File("in.bmp"), File("in.png") }, folder).exitCode, 0);
    ASSERT_EQ(
        RunRenderTool({ "--frames", "3", File("in.bmp"), File("in.y4m") }, folder).exitCode, 0);
    struct Case
    {
        std::vector<std::string> arguments;
        bool mapsQt;
        bool mapsFfmpeg;
    };
    const Case cases[] = {
        { { File("in.bmp"), File("out.bmp") }, false, false },
        { { "--fill", File("in.bmp"), File("out.bmp") }, false, false },
        { { "--frames", "2", File("in.bmp"), File("frame-%d.bmp") }, false, false },
        { { File("in.bmp"), File("out.png") }, true, false },
        { { File("in.png"), File("out.bmp") }, true, false },
        { { "--frames", "2", File("in.bmp"), File("out.y4m") }, false, false },
        { { "--frames", "2", File("in.bmp"), File("out.mp4") }, false, true },
        { { "--frames", "2", File("in.png"), File("out.y4m") }, true, false },
        { { File("in.y4m"), File("out.y4m") }, false, true },
    };
    for (const Case& job : cases) {
        const std::string line = job.arguments.front() + " ... " + job.arguments.back();
        const ToolRun run = RunRenderTool(job.arguments, folder, WithLoaderReport());
        EXPECT_EQ(run.exitCode, 0) << line << "\n" << run.err.substr(run.err.size() - 400);
        EXPECT_EQ(run.err.find("libQt6Gui.so") != std::string::npos, job.mapsQt) << line;
        EXPECT_EQ(run.err.find("libavformat.so") != std::string::npos, job.mapsFfmpeg) << line;
    }
}

TEST_F(BatchToolLibraries, WithoutTheModulesABmpJobRunsAndAnotherNamesTheOneItNeeds)
{
    SaveBitmap(Detailed(), folder / "in.bmp");
    ASSERT_EQ(RunRenderTool({ File("in.bmp"), File("expected.bmp") }, folder).exitCode, 0);
    // The tool alone in a folder of its own: no module at its place.
    const std::filesystem::path alone = folder / "bin" / "zentriscal-render";
    std::filesystem::create_directories(alone.parent_path());
    std::filesystem::copy_file(kRenderTool, alone);

    const ToolRun bmp = RunTool(alone.string(), { File("in.bmp"), File("out.bmp") }, folder);
    EXPECT_EQ(bmp.exitCode, 0) << bmp.err;
    EXPECT_EQ(ReadText(folder / "out.bmp"), ReadText(folder / "expected.bmp"));

    const ToolRun png = RunTool(alone.string(), { File("in.bmp"), File("out.png") }, folder);
    EXPECT_EQ(png.exitCode, 1);
    // The module's place beside the tool: under the folder the tool's folder is in.
    EXPECT_EQ(png.err.rfind("zentriscal-render: Cannot load " + folder.string() + "/", 0), 0u)
        << png.err;
    EXPECT_NE(png.err.find("/zentriscal-picture-formats.so: "), std::string::npos) << png.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.png"));

    ASSERT_EQ(
        RunRenderTool({ "--frames", "2", File("in.bmp"), File("in.y4m") }, folder).exitCode, 0);
    const ToolRun video = RunTool(alone.string(), { File("in.y4m"), File("out.y4m") }, folder);
    EXPECT_EQ(video.exitCode, 1);
    EXPECT_EQ(video.err.rfind("zentriscal-render: Cannot load " + folder.string() + "/", 0), 0u)
        << video.err;
    EXPECT_NE(video.err.find("/zentriscal-video-formats.so: "), std::string::npos) << video.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.y4m"));
}

} // namespace
} // namespace zentriscal::test
