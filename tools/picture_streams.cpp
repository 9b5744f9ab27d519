/*
 * Moves pictures between the program and a file or a standard stream, where "-" picks the stream.
 * StartOfStandardInput may run first to peek at the input; when it reports the bytes as consumed,
 * they have to reach LoadPicture as alreadyRead, or the picture would lack its beginning.
 */
#include "picture_streams.h"

#include "file_format_library.h"
#include "graphics/exceptions.h"
#include "graphics/picture_files.h"
#include "graphics/safe_file_write.h"

#include <cerrno>
#include <cstdint>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zentriscal::tools {

namespace {

// Enough of a file's start for every decoder to know its format.
constexpr std::size_t kSignatureBytes = 64 * 1024;

// All of standard input, after the bytes already read from it. Throws InvalidPictureError once its
// first bytes show that it is no picture, and FileReadError when it cannot be read.
std::vector<std::uint8_t> ReadStandardInput(const std::string& alreadyRead)
{
    std::vector<std::uint8_t> bytes(alreadyRead.begin(), alreadyRead.end());
    bool checked = false;
    for (;;) {
        const std::size_t held = bytes.size();
        // Grows by one block for the read to fill, then shrinks to what arrived, so bytes holds
        // nothing but input.
        bytes.resize(held + kSignatureBytes);
        const ssize_t got = ::read(STDIN_FILENO, bytes.data() + held, kSignatureBytes);
        if (got < 0 && errno == EINTR) {
            // A signal cut the read short before any byte came: the added block is dropped and the
            // read tried again.
            bytes.resize(held);
            continue;
        }
        if (got < 0)
            throw FileReadError("Stream read error");
        bytes.resize(held + std::size_t(got));
        const bool ended = got == 0;
        // Checked once, when a full block is held or the input has ended, so a picture shorter
        // than a block is checked too.
        if (!checked && (ended || bytes.size() >= kSignatureBytes)) {
            if (!PictureFormats().looksLikePicture(bytes.data(), bytes.size()))
                throw InvalidPictureError("Picture file is not valid");
            checked = true;
        }
        if (ended)
            return bytes;
    }
}

} // namespace

void LoadPicture(HeldPicture& picture, const std::string& input, const std::string& alreadyRead)
{
    if (input != kStandardStream) {
        picture.SetBitmap(ReadPictureFile(input));
        return;
    }
    const std::vector<std::uint8_t> bytes = ReadStandardInput(alreadyRead);
    picture.SetBitmap(PictureFormats().decodePicture(bytes.data(), bytes.size()));
}

StandardInputStart StartOfStandardInput(std::size_t count)
{
    StandardInputStart start;
    start.bytes.resize(count);
    struct stat status;
    if (::fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode)) {
        const off_t at = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
        // pread leaves the file offset where it was, so a later reader starts at the same byte. A
        // failed seek or read gives an empty start, not an exception.
        const ssize_t got = at < 0 ? -1 : ::pread(STDIN_FILENO, start.bytes.data(), count, at);
        start.bytes.resize(got > 0 ? std::size_t(got) : 0);
        return start;
    }
    start.consumed = true;
    std::size_t got = 0;
    // A pipe may hand over fewer bytes than asked for, so reading goes on until count is reached
    // or the input ends.
    while (got < count) {
        const ssize_t read = ::read(STDIN_FILENO, start.bytes.data() + got, count - got);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            throw FileReadError("Stream read error");
        if (read == 0)
            break;
        got += std::size_t(read);
    }
    start.bytes.resize(got);
    return start;
}

void SavePicture(const HeldPicture& picture, const std::string& output, const std::string& format,
    const EncodeOptions& encoding)
{
    const Image* bitmap = picture.Bitmap();
    // With no bitmap, a named file is left untouched without an error, while standard output
    // throws.
    if (output != kStandardStream && !bitmap)
        return;
    if (!bitmap)
        throw InvalidPictureError(kBitmapNotValid);
    if (output != kStandardStream) {
        WritePictureFile(*bitmap, output, encoding);
        return;
    }
    PictureFormats().encodePicture(
        *bitmap, format.empty() ? "bmp" : format,
        [](const std::uint8_t* data, std::size_t size) {
            if (!WriteAllBytes(STDOUT_FILENO, data, size))
                throw FileWriteError("Stream write error");
        },
        encoding);
}

} // namespace zentriscal::tools
