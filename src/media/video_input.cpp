/*
 * Feeds FFmpeg from a file descriptor or from memory through an AVIOContext of its own. Peek shows
 * the first bytes without using them up and must come before reading starts; Context then makes
 * the reader, whose callbacks lead back to Read and Seek. On a pipe, the bytes that Peek took are
 * kept and handed out again before the descriptor is read further. The context holds this object's
 * address, so the object must stay in place while FFmpeg reads.
 */
#include "video_input.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zentriscal::media {

namespace {

constexpr int kBufferBytes = 1 << 16;

} // namespace

VideoInput::VideoInput(int fd, bool owned, std::string alreadyRead)
    : fd_(fd)
    , owned_(owned)
    , kept_(std::move(alreadyRead))
{
    struct stat status;
    // Only regular files count as seekable; a pipe, or a descriptor that fstat fails on, is read
    // forwards only.
    seekable_ = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

VideoInput::VideoInput(const std::uint8_t* data, std::size_t size)
    : seekable_(true)
    , memory_(true)
    , data_(data)
    , size_(size)
{ }

VideoInput::~VideoInput()
{
    if (context_) {
        // FFmpeg may have replaced the buffer it was given, so the context's present one is freed;
        // freeing the context does not do that.
        av_freep(static_cast<void*>(&context_->buffer));
        avio_context_free(&context_);
    }
    if (owned_ && fd_ >= 0)
        ::close(fd_);
}

int VideoInput::ReadDescriptor(std::uint8_t* buffer, int size)
{
    for (;;) {
        const ssize_t count = ::read(fd_, buffer, std::size_t(size));
        if (count >= 0)
            return int(count);
        // A read broken off by a signal is tried again; for other errors errno is left for Read to
        // translate.
        if (errno != EINTR)
            return -1;
    }
}

std::string VideoInput::Peek(std::size_t count)
{
    std::string bytes(count, '\0');
    auto* out = reinterpret_cast<std::uint8_t*>(bytes.data());
    std::size_t got = 0;
    if (memory_) {
        got = std::min(count, size_);
        std::copy(data_, data_ + got, out);
    } else if (seekable_) {
        // pread does not move the file position, so reading later starts where it would have
        // anyway.
        const ssize_t read = ::pread(fd_, out, count, 0);
        got = read > 0 ? std::size_t(read) : 0;
    } else {
        got = std::min(count, kept_.size());
        std::copy(kept_.data(), kept_.data() + got, out);
        // A pipe may give less than asked, so this goes on until the count, the end or an error.
        // With 10 bytes kept, Peek(16) reads 6 more and keeps all 16.
        while (got < count) {
            const int read = ReadDescriptor(out + got, int(count - got));
            if (read <= 0)
                break;
            got += std::size_t(read);
        }
        // The kept bytes only grow: a shorter Peek after a longer one must not drop any.
        if (got > kept_.size())
            kept_.assign(bytes, 0, got);
    }
    bytes.resize(got);
    return bytes;
}

AVIOContext* VideoInput::Context(const std::atomic<bool>& stopped)
{
    // Only the address is stored, so the flag must live as long as the reading.
    stopped_ = &stopped;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferBytes));
    if (!buffer)
        throw std::bad_alloc();
    // Without a seek callback FFmpeg treats the input as a stream that cannot be rewound.
    context_ = avio_alloc_context(
        buffer, kBufferBytes, 0, this, &ReadPacket, nullptr, seekable_ ? &SeekTo : nullptr);
    if (!context_) {
        // No context has taken the buffer over yet, so it is freed here.
        av_free(buffer);
        throw std::bad_alloc();
    }
    return context_;
}

int VideoInput::ReadPacket(void* opaque, std::uint8_t* buffer, int size)
{
    return static_cast<VideoInput*>(opaque)->Read(buffer, size);
}

std::int64_t VideoInput::SeekTo(void* opaque, std::int64_t offset, int whence)
{
    return static_cast<VideoInput*>(opaque)->Seek(offset, whence);
}

int VideoInput::Read(std::uint8_t* buffer, int size)
{
    // Looked at before each read; one that is already waiting for data is not broken off.
    if (stopped_ && stopped_->load())
        return AVERROR_EXIT;
    if (memory_) {
        // Seek lets the position go past the end, so this can be negative and then counts as the
        // end.
        const std::int64_t left = std::int64_t(size_) - position_;
        if (left <= 0)
            return AVERROR_EOF;
        const int count = int(std::min<std::int64_t>(left, size));
        std::copy(data_ + position_, data_ + position_ + count, buffer);
        position_ += count;
        return count;
    }
    if (keptRead_ < kept_.size()) {
        // May give less than asked: with 10 bytes left, a request for 65536 returns 10 and the
        // next call goes to the descriptor.
        const std::size_t count = std::min(kept_.size() - keptRead_, std::size_t(size));
        std::copy(kept_.data() + keptRead_, kept_.data() + keptRead_ + count, buffer);
        keptRead_ += count;
        return int(count);
    }
    const int count = ReadDescriptor(buffer, size);
    if (count < 0)
        return AVERROR(errno);
    // FFmpeg expects its own end code here, not read's 0.
    return count == 0 ? AVERROR_EOF : count;
}

std::int64_t VideoInput::Seek(std::int64_t offset, int whence)
{
    std::int64_t size = std::int64_t(size_);
    struct stat status;
    if (!memory_)
        size = ::fstat(fd_, &status) == 0 ? std::int64_t(status.st_size) : -1;
    // A question about the size, which must not move the position; -1 says that it is unknown.
    if (whence & AVSEEK_SIZE)
        return size;
    // This flag can be set along with the origin and would spoil the comparisons below.
    whence &= ~AVSEEK_FORCE;
    std::int64_t target = offset;
    // With 100 bytes in memory and the position at 40, offset 10 from SEEK_CUR leads to 50 and
    // offset -20 from SEEK_END to 80.
    if (whence == SEEK_CUR)
        target += memory_ ? position_ : std::int64_t(::lseek(fd_, 0, SEEK_CUR));
    else if (whence == SEEK_END)
        target += size;
    else if (whence != SEEK_SET)
        return AVERROR(EINVAL);
    if (target < 0)
        return AVERROR(EINVAL);
    if (memory_) {
        position_ = target;
        return target;
    }
    const off_t reached = ::lseek(fd_, off_t(target), SEEK_SET);
    return reached < 0 ? AVERROR(errno) : std::int64_t(reached);
}

} // namespace zentriscal::media
