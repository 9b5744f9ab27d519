#pragma once

#include <cstdint>
#include <string>

namespace zentriscal {

// A picture file opened for reading, closed when this goes. Only a regular
// file is read: a name of a folder, a device or a FIFO fails, and a FIFO is
// not waited on for a writer. Throws FileOpenError "Cannot open file <name>"
// when the file cannot be opened or is no regular file.
class ReadableFile
{
public:
    explicit ReadableFile(const std::string& fileName);
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    int Descriptor() const { return fd_; }
    std::uint64_t Size() const { return size_; }
    // Hands the descriptor over to the caller, who closes it from now on.
    int Release();

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

} // namespace zentriscal
