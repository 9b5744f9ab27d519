#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/mount.h>

namespace zentriscal::test {

// A file system of 64 KiB, mounted for a test and unmounted after it: the
// full disk of the save tests. Mounting needs the permission to (root in
// the test's namespace); Mounted() tells whether it worked.
class TinyFileSystem
{
public:
    explicit TinyFileSystem(const std::filesystem::path& where)
        : where_(where)
    {
        std::filesystem::create_directory(where_);
        if (::mount("tmpfs", where_.c_str(), "tmpfs", 0, "size=64k") == 0)
            mounted_ = true;
        else
            reason_ = std::strerror(errno);
    }
    ~TinyFileSystem()
    {
        if (mounted_)
            ::umount2(where_.c_str(), MNT_DETACH);
    }
    TinyFileSystem(const TinyFileSystem&) = delete;
    TinyFileSystem& operator=(const TinyFileSystem&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Reason() const { return reason_; }

private:
    std::filesystem::path where_;
    bool mounted_ = false;
    std::string reason_;
};

} // namespace zentriscal::test
