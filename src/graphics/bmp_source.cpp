#include "bmp_source.h"

#include "exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace zentriscal {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

} // namespace

BmpSource::BmpSource(const std::uint8_t* data, std::size_t size)
    : data_(data)
    , end_(size)
    , size_(size)
{ }

BmpSource::BmpSource(int fd, std::uint64_t size)
    : size_(size)
    , fd_(fd)
{ }

bool BmpSource::SkipTo(std::uint64_t offset)
{
    if (offset < Position() || offset > size_)
        return false;
    if (offset - bufferOffset_ <= end_) {
        pos_ = std::size_t(offset - bufferOffset_);
        return true;
    }
    // Only a file's window can end before the offset: drop it and read on
    // from there.
    bufferOffset_ = offset;
    fileOffset_ = offset;
    pos_ = 0;
    end_ = 0;
    return true;
}

BmpSource BmpSource::At(std::uint64_t offset) const
{
    // A source in memory never moves its window: data_ is the whole file.
    BmpSource other = fd_ >= 0 ? BmpSource(fd_, size_) : BmpSource(data_, std::size_t(size_));
    if (!other.SkipTo(offset))
        throw FileReadError("Stream read error");
    return other;
}

const std::uint8_t* BmpSource::TakeSlow(std::size_t n)
{
    if (fd_ < 0 || Remaining() < n)
        return nullptr;
    if (Fill(n) < n)
        return nullptr;
    const std::uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
}

int BmpSource::NextSlow()
{
    if (fd_ < 0 || Fill(1) == 0)
        return -1;
    return data_[pos_++];
}

std::size_t BmpSource::Fill(std::size_t want)
{
    const std::size_t kept = end_ - pos_;
    if (want > capacity_ || !buffer_) {
        // Room for a chunk, or for one piece larger than a chunk; never more
        // than the rest of the file needs.
        const std::uint64_t rest = size_ - Position();
        std::size_t capacity = std::max(want, std::size_t(std::min<std::uint64_t>(kChunk, rest)));
        capacity = std::max<std::size_t>(capacity, 1);
        auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
        if (kept > 0)
            std::memcpy(buffer.get(), data_ + pos_, kept);
        buffer_ = std::move(buffer);
        capacity_ = capacity;
    } else if (kept > 0 && pos_ > 0) {
        std::memmove(buffer_.get(), data_ + pos_, kept);
    }
    bufferOffset_ += pos_;
    data_ = buffer_.get();
    pos_ = 0;
    end_ = kept;

    while (end_ < want && fileOffset_ < size_) {
        const std::size_t room
            = std::size_t(std::min<std::uint64_t>(capacity_ - end_, size_ - fileOffset_));
        const ssize_t got = ::pread(fd_, buffer_.get() + end_, room, off_t(fileOffset_));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw FileReadError("Stream read error");
        }
        if (got == 0)
            break; // the file has become shorter than it was
        end_ += std::size_t(got);
        fileOffset_ += std::uint64_t(got);
    }
    return end_;
}

} // namespace zentriscal
