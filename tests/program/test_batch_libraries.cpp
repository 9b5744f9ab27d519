// zentriscal-render maps Qt's and FFmpeg's libraries only for a job that
// needs them, from its module beside it; without the module a BMP job still
// runs, and any other fails naming the module.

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

TEST_F(BatchToolLibraries, OnlyAJobBeyondBmpMapsQtAndFfmpeg)
{
    SaveBitmap(Detailed(), folder / "in.bmp");
    ASSERT_EQ(RunRenderTool({ File("in.bmp"), File("in.png") }, folder).exitCode, 0);
    struct Case
    {
        std::vector<std::string> arguments;
        bool mapsThem;
    };
    const Case cases[] = {
        { { File("in.bmp"), File("out.bmp") }, false },
        { { "--fill", File("in.bmp"), File("out.bmp") }, false },
        { { "--frames", "2", File("in.bmp"), File("frame-%d.bmp") }, false },
        { { File("in.bmp"), File("out.png") }, true },
        { { File("in.png"), File("out.bmp") }, true },
        { { "--frames", "2", File("in.bmp"), File("out.y4m") }, true },
    };
    for (const Case& job : cases) {
        const std::string line = job.arguments.front() + " ... " + job.arguments.back();
        const ToolRun run = RunRenderTool(job.arguments, folder, WithLoaderReport());
        EXPECT_EQ(run.exitCode, 0) << line << "\n" << run.err.substr(run.err.size() - 400);
        EXPECT_EQ(run.err.find("libQt6Gui.so") != std::string::npos, job.mapsThem) << line;
        EXPECT_EQ(run.err.find("libavformat.so") != std::string::npos, job.mapsThem) << line;
    }
}

TEST_F(BatchToolLibraries, WithoutTheModuleABmpJobRunsAndAnotherNamesIt)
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
    EXPECT_NE(png.err.find("/zentriscal-file-formats.so: "), std::string::npos) << png.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.png"));
}

} // namespace
} // namespace zentriscal::test
