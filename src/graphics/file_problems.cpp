/*
 * Words the causes of failed opens by probing the file: first its status, then a trial open that
 * is closed at once.
 */
#include "file_problems.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace zentriscal {

std::string CannotOpenMessage(const std::string& fileName, const std::string& cause)
{
    return "Cannot open file " + fileName + ": " + cause;
}

std::string ReadProblem(const std::string& fileName)
{
    std::error_code error;
    const auto status = std::filesystem::status(fileName, error);
    if (!std::filesystem::exists(status))
        return error && error != std::errc::no_such_file_or_directory ? "permission denied"
                                                                      : "it does not exist";
    // Tested before the open, because opening a folder read-only can succeed.
    if (std::filesystem::is_directory(status))
        return "it is a folder";
    // Non-blocking, so that the name of a pipe does not wait for a writer.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == EACCES ? "permission denied" : "it cannot be read";
    ::close(fd);
    // Empty holds only for the moment of the probe; the caller's own open can still fail.
    return {};
}

} // namespace zentriscal
