#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace zentriscal::bench {

// A new folder under the system's temporary folder for a benchmark's files,
// removed with all it holds at the end.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern
            = (std::filesystem::temp_directory_path() / "zentriscal-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        folder_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

private:
    std::filesystem::path folder_;
};

} // namespace zentriscal::bench
