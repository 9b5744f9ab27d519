#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zentriscal {

// The bytes of a BMP file as the reader consumes them: front to back, in
// pieces (a header, a row, one byte of RLE data), from memory or from an open
// file. A file is read through one buffer of bounded size (64 KiB, or one row
// when a row is larger), never as a whole.
//
// Take() and Next() are the reader's only per-row and per-byte calls; both
// are inline and non-virtual, and refill the buffer from the file only when it
// runs dry. A read error of the file throws FileReadError "Stream read error";
// running out of data is reported by the return value, so the caller decides
// what a short file means.
class BmpSource
{
public:
    // Bytes held in memory; the memory must outlive the source.
    BmpSource(const std::uint8_t* data, std::size_t size);
    // An open regular file of the given size, read from its start. The
    // descriptor stays the caller's.
    BmpSource(int fd, std::uint64_t size);

    // The size of the whole file.
    std::uint64_t Size() const { return size_; }
    // The file offset of the next byte to be consumed.
    std::uint64_t Position() const { return bufferOffset_ + pos_; }
    // The bytes from Position() to the end of the file.
    std::uint64_t Remaining() const { return size_ - Position(); }

    // The next n bytes, contiguous, valid until the next call; nullptr (and
    // nothing consumed) when fewer than n bytes remain.
    const std::uint8_t* Take(std::size_t n)
    {
        if (end_ - pos_ >= n) {
            const std::uint8_t* p = data_ + pos_;
            pos_ += n;
            return p;
        }
        return TakeSlow(n);
    }

    // The next byte, or -1 at the end of the file.
    int Next()
    {
        if (pos_ < end_)
            return data_[pos_++];
        return NextSlow();
    }

    // Moves forward to the given file offset. Returns false when the offset
    // lies beyond the end of the file (or behind the current position).
    bool SkipTo(std::uint64_t offset);

    // Another source of the same bytes (the same descriptor, or memory),
    // standing at the given offset, to read a part of the file beside this
    // one on another thread.
    BmpSource At(std::uint64_t offset) const;

private:
    const std::uint8_t* TakeSlow(std::size_t n);
    int NextSlow();
    // Reads more of the file into the buffer, keeping unconsumed bytes and
    // making room for at least `want` bytes in all. Returns the bytes held.
    std::size_t Fill(std::size_t want);

    const std::uint8_t* data_ = nullptr; // the window of bytes at hand
    std::size_t pos_ = 0; // next byte of the window
    std::size_t end_ = 0; // bytes in the window
    std::uint64_t bufferOffset_ = 0; // file offset of data_[0]
    std::uint64_t size_ = 0;

    int fd_ = -1; // -1: the whole file is the window
    std::uint64_t fileOffset_ = 0; // file offset of the next byte read()
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t capacity_ = 0;
};

} // namespace zentriscal
