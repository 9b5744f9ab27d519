// The program's command line: zentriscal [PICTURE], --help, --version.

#include "windows/program_arguments.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <optional>
#include <string>
#include <vector>

using namespace zentriscal;

namespace {

using Action = ProgramArguments::Action;

TEST(ProgramArguments, ReadsAtMostOnePictureAndTheTwoQuestions)
{
    struct Case
    {
        // The arguments come without the program's name: the first row, an empty list, is a plain
        // start.
        std::vector<std::string> arguments;
        Action action;
        std::optional<std::string> picture;
        // The whole message is compared, so rewording an error means changing its row here; an
        // empty string stands for no error.
        const char* error;
        bool resetSettings = false;
    };
    // A lone "-" is a picture name, and after "--" everything is, even "--help". A question wins
    // over what comes before it: "--bogus --help" gives Help without an error, and "photo.png
    // --version" drops the picture.
    const Case cases[] = {
        { {}, Action::Start, std::nullopt, "" },
        { { "photo.png" }, Action::Start, "photo.png", "" },
        { { "/home/me/My Pictures/a b.bmp" }, Action::Start, "/home/me/My Pictures/a b.bmp", "" },
        { { "-" }, Action::Start, "-", "" },
        { { "--", "-odd.bmp" }, Action::Start, "-odd.bmp", "" },
        { { "--", "--help" }, Action::Start, "--help", "" },
        { { "--help" }, Action::Help, std::nullopt, "" },
        { { "photo.png", "--version" }, Action::Version, std::nullopt, "" },
        { { "--bogus", "--help" }, Action::Help, std::nullopt, "" },
        { { "-x" }, Action::Error, std::nullopt, "unknown option '-x' (see zentriscal --help)" },
        { { "a.png", "b.png" }, Action::Error, std::nullopt,
            "extra operand 'b.png': one picture at a time (see zentriscal --help)" },
        { { "--reset-settings" }, Action::Start, std::nullopt, "", true },
        { { "--reset-settings", "photo.png" }, Action::Start, "photo.png", "", true },
        { { "--", "--reset-settings" }, Action::Start, "--reset-settings", "" },
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments)
            shown += " [" + argument + "]";
        // The brackets show in a failure where each argument begins and ends, which matters for
        // names with spaces such as "a b.bmp".
        SCOPED_TRACE("arguments" + shown);
        const ProgramArguments parsed = ParseProgramArguments(c.arguments);
        EXPECT_EQ(parsed.action, c.action);
        EXPECT_EQ(parsed.picture, c.picture);
        EXPECT_EQ(parsed.error, c.error);
        EXPECT_EQ(parsed.resetSettings, c.resetSettings);
    }
}

// The README shows the program's usage as --help prints it, whole: a new
// option or a reworded line that the README lacks fails here.
TEST(ProgramArguments, TheReadmeShowsTheUsageAsHelpPrintsIt)
{
    // The README is read from the source tree, so the build must define this directory as a string
    // literal and the tree must be present when the test runs.
    std::ifstream file(std::string(ZENTRISCAL_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(file) << "README.md not found";
    const std::string readme((std::istreambuf_iterator<char>(file)), {});
    // The usage must stand between the fences unchanged, spaces and line ends included. The
    // closing fence is joined on directly, so it starts its own line only if the usage ends with a
    // line break.
    EXPECT_NE(readme.find("```text\n" + ProgramUsage() + "```"), std::string::npos)
        << "README.md lacks this usage block:\n"
        << ProgramUsage();
}

} // namespace
