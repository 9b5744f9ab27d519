/*
 * Routes stream bytes to a file or standard output; the constructor's choice, held in file_,
 * steers both later calls.
 */
#include "stream_file.h"

#include "graphics/exceptions.h"

#include <unistd.h>

namespace zentriscal::tools {

StreamFile::StreamFile(const std::string& name)
{
    if (name != "-")
        file_.emplace(name);
}

void StreamFile::Write(const std::uint8_t* data, std::size_t size)
{
    if (file_)
        file_->Write(data, size);
    else if (!WriteAllBytes(STDOUT_FILENO, data, size))
        throw FileWriteError("Stream write error");
}

void StreamFile::Finish()
{
    // For standard output this does nothing, since Write holds no bytes back in this class.
    if (file_)
        file_->Commit();
}

} // namespace zentriscal::tools
