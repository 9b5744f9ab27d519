#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zentriscal::tools {

// Where a stream of frames goes: standard output ("-"), or a file. A file
// is written beside its name under a temporary name and renamed over it by
// Finish(), so that an existing file is replaced only by a stream that
// ended well (a stream cut short by Ctrl+C still ends on a whole frame and
// is kept); destroyed unfinished, the temporary file is removed. A name of
// something that is no regular file (a FIFO, a device) is written in place.
class StreamFile
{
public:
    // Throws EFCreateError "Cannot create file <name>".
    explicit StreamFile(const std::string& name);
    ~StreamFile();
    StreamFile(const StreamFile&) = delete;
    StreamFile& operator=(const StreamFile&) = delete;

    // Writes all of data. Throws EWriteError "Stream write error" (a full
    // disk, a reader that went away).
    void Write(const std::uint8_t* data, std::size_t size);
    // Flushes a file and gives it its name. Throws EWriteError.
    void Finish();

private:
    std::string name_;
    std::string temporary_; // empty: written in place
    int fd_ = -1;
    bool ownsDescriptor_ = false;
};

} // namespace zentriscal::tools
