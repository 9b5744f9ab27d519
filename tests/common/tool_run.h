#pragma once

// Runs a built command-line program of the project as a child process, its
// standard output and errors caught in files, and waits for it to end.

#include "common/file_contents.h"

#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zentriscal::test {

struct ToolRun
{
    int exitCode = -1; // -1: did not end normally
    std::string out;
    std::string err;
};

struct ToolRunOptions
{
    // A file for standard input; none leaves the caller's.
    std::optional<std::filesystem::path> input;
    // The whole environment ("NAME=value"); none passes the caller's.
    std::optional<std::vector<std::string>> environment;

    static ToolRunOptions Input(const std::filesystem::path& file)
    {
        ToolRunOptions options;
        options.input = file;
        return options;
    }
    static ToolRunOptions Environment(std::vector<std::string> variables)
    {
        ToolRunOptions options;
        options.environment = std::move(variables);
        return options;
    }
};

inline std::string ReadText(const std::filesystem::path& path)
{
    return zentriscal::test::FileContents(path.string());
}

// The argument vector of program and arguments, for posix_spawn; the words
// must outlive it.
inline std::vector<char*> ArgumentVector(std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return argv;
}

// Runs program with these arguments; its output and errors go to
// "tool.stdout" and "tool.stderr" in folder, and are returned.
inline ToolRun RunTool(const std::string& program, const std::vector<std::string>& arguments,
    const std::filesystem::path& folder, const ToolRunOptions& options = {})
{
    const std::filesystem::path outFile = folder / "tool.stdout";
    const std::filesystem::path errFile = folder / "tool.stderr";
    std::vector<std::string> words { program };
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = ArgumentVector(words);
    std::vector<std::string> variables = options.environment.value_or(std::vector<std::string> {});
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.input)
        posix_spawn_file_actions_addopen(&actions, 0, options.input->c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(
        &actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(
        &actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    ToolRun run;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(),
            options.environment ? envp.data() : environ)
        == 0) {
        int status = 0;
        if (waitpid(child, &status, 0) == child && WIFEXITED(status))
            run.exitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadText(outFile);
    run.err = ReadText(errFile);
    return run;
}

} // namespace zentriscal::test
