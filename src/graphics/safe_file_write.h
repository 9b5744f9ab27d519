#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zentriscal {

class DurableBehind;

// Where an encoder puts the bytes of a picture file, piece after piece. It
// throws the program's exception when the bytes cannot be written.
using ByteSink = std::function<void(const std::uint8_t* data, std::size_t size)>;

// Writes a picture file so that nothing the user had is lost:
//
// - A new or existing regular file is written first into a new file beside
//   it (".<name>.XXXXXX" in the same folder), which is written to its end,
//   flushed to the disk and given the existing file's permission bits (0666
//   less the umask for a new file, and the old owner where that is allowed)
//   before it is renamed over the target. Any failure removes that file and
//   leaves an existing target as it was.
// - An existing target that is no regular file (a device, a FIFO, a socket)
//   is written in place: opened (a socket connected to) and written, never
//   replaced. A FIFO waits for its reader, as for any program writing to it.
// - A target that is a symbolic link is written through the link: the file
//   it names is replaced and the link stays.
//
// Failures:
// - the file cannot be created or opened (no such folder, no access, an
//   empty name, a name of a folder): FileCreateError "Cannot create file <name>";
// - it cannot be written, flushed, closed or renamed (a full disk, a reader
//   that went away): FileWriteError "Stream write error".
class SafeFileWrite
{
public:
    // Opens the way to the named file. Throws FileCreateError.
    explicit SafeFileWrite(const std::string& fileName);
    // Removes the temporary file unless Commit() has renamed it.
    ~SafeFileWrite();
    SafeFileWrite(const SafeFileWrite&) = delete;
    SafeFileWrite& operator=(const SafeFileWrite&) = delete;

    // Writes all of the bytes. Throws FileWriteError.
    void Write(const std::uint8_t* data, std::size_t size);

    // The open file, for a writer that positions its writes itself (a
    // video muxer): written there, what Commit() renames is complete.
    int Descriptor() const { return fd_; }

    // Finishes the file: flushes and renames the temporary file over the
    // target, or closes the target written in place. Throws FileWriteError.
    void Commit();

private:
    // Starts the disk writing what the last Writes gave, every
    // kWriteBackStep bytes, and has it made durable behind the writing
    // every kDurableStep bytes.
    void StartWriteBack(std::size_t size);
    static constexpr std::uint64_t kWriteBackStep = 4 << 20;
    static constexpr std::uint64_t kDurableStep = 8 << 20;

    std::string target_; // the file the name stands for
    std::string temporary_; // empty when the target is written in place
    int fd_ = -1;
    bool inPlace_ = false;
    bool committed_ = false;
    std::uint64_t written_ = 0; // bytes Write wrote
    std::uint64_t writeBackFrom_ = 0; // where the disk has not been started on
    std::uint64_t durableAskedAt_ = 0; // written_ when a flush was last asked for
    std::unique_ptr<DurableBehind> durable_; // from the first kDurableStep bytes on
};

// Writes a picture file the safe way: runs encode with a sink into a
// SafeFileWrite of the name, then commits it.
void WriteFileSafely(
    const std::string& fileName, const std::function<void(const ByteSink&)>& encode);

// Writes all of the bytes to the descriptor, going on after interruptions
// and short writes. Returns false when the descriptor refuses them.
bool WriteAllBytes(int fd, const std::uint8_t* data, std::size_t size);

} // namespace zentriscal
