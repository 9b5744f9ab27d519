#pragma once

#include "graphics/safe_file_write.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zentriscal::tools {

// Where a stream of frames goes: standard output ("-"), or a file written
// the way every picture file is (SafeFileWrite): beside its name, renamed
// over it by Finish(), so that an existing file is replaced only by a stream
// that ended well (a stream cut short by Ctrl+C still ends on a whole frame
// and is kept); destroyed unfinished, the new file is removed. A name of
// something that is no regular file (a FIFO, a device) is written in place.
class StreamFile
{
public:
    // Throws FileCreateError "Cannot create file <name>".
    explicit StreamFile(const std::string& name);

    // Writes all of data. Throws FileWriteError "Stream write error" (a full
    // disk, a reader that went away).
    void Write(const std::uint8_t* data, std::size_t size);
    // Flushes a file and gives it its name. Throws FileWriteError.
    void Finish();

private:
    std::optional<SafeFileWrite> file_; // empty: standard output
};

} // namespace zentriscal::tools
