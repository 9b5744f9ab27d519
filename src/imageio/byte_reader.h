#pragma once

#include <QIODevice>

#include <cstdint>
#include <vector>

namespace zentriscal {

// The device's bytes front to back through a buffer of its own.
class ByteReader
{
public:
    explicit ByteReader(QIODevice& device)
        : device_(&device)
    { }

    // The next byte, or -1 at the end of the data.
    int Next()
    {
        if (pos_ == end_ && !Refill())
            return -1;
        return buffer_[pos_++];
    }

    // Passes over n bytes; false when the data ends first.
    bool Skip(std::int64_t n)
    {
        const std::int64_t held = std::int64_t(end_ - pos_);
        if (n <= held) {
            pos_ += std::size_t(n);
            return true;
        }
        pos_ = end_;
        n -= held;
        return device_->skip(n) == n;
    }

private:
    bool Refill()
    {
        const qint64 got
            = device_->read(reinterpret_cast<char*>(buffer_.data()), qint64(buffer_.size()));
        pos_ = 0;
        end_ = got > 0 ? std::size_t(got) : 0;
        return end_ > 0;
    }

    QIODevice* device_;
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(64 * 1024);
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};

} // namespace zentriscal
