#include "png_writer.h"

#include "graphics/exceptions.h"
#include "png_row_filter.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace zentriscal {

namespace {

// zlib's run-length strategy on rows filtered as above: on photographs and
// on flat colours alike it came out smaller than zlib's level 1 and than
// ImageMagick's default PNG, in less time than either (bench/README.md).
// With it the level only names the stream's class in its header.
constexpr int kLevel = 1;
constexpr int kStrategy = Z_RLE;
constexpr std::size_t kStripBytes = std::size_t(1) << 20; // filtered bytes a strip, at least
constexpr std::size_t kWindowBytes = 32768; // how far deflate reaches back
constexpr std::size_t kChunkHead = 8; // length and type
constexpr std::uint8_t kSignature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };

[[noreturn]] void OutOfResources()
{
    throw EOutOfResources("Out of system resources");
}

void PutBigEndian(std::uint8_t* out, std::uint32_t value)
{
    out[0] = std::uint8_t(value >> 24);
    out[1] = std::uint8_t(value >> 16);
    out[2] = std::uint8_t(value >> 8);
    out[3] = std::uint8_t(value);
}

// A whole chunk of the given type and data, its length and CRC included.
std::vector<std::uint8_t> Chunk(const char* type, const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> chunk(kChunkHead + data.size() + 4);
    PutBigEndian(chunk.data(), std::uint32_t(data.size()));
    std::memcpy(chunk.data() + 4, type, 4);
    std::copy(data.begin(), data.end(), chunk.begin() + kChunkHead);
    const uLong crc = crc32(0, chunk.data() + 4, uInt(4 + data.size()));
    PutBigEndian(chunk.data() + kChunkHead + data.size(), std::uint32_t(crc));
    return chunk;
}

// The zlib stream's first two bytes: deflate with a 32 KiB window, and the
// level's class (0 for the fastest levels), with its check bits.
std::vector<std::uint8_t> ZlibHeader()
{
    const unsigned method = 0x78;
    const unsigned levelClass = kLevel == 1 ? 0 : kLevel < 6 ? 1 : kLevel == 6 ? 2 : 3;
    unsigned flags = levelClass << 6;
    flags += 31 - (method * 256 + flags) % 31;
    return { std::uint8_t(method), std::uint8_t(flags) };
}

// Which rows make which strip.
struct StripPlan
{
    int rowsPerStrip;
    int count;
};

StripPlan PlanStrips(const TBitmap& bitmap, std::size_t rowBytes)
{
    const int rows = int(std::clamp<std::size_t>(kStripBytes / rowBytes, 1, 1 << 30));
    return { rows, (bitmap.Height() + rows - 1) / rows };
}

// One strip's IDAT chunk, all but its CRC written: the strip's deflate data
// (the zlib header first in the first strip), and the CRC and the Adler-32
// checksum of its filtered rows to go with it.
struct CompressedStrip
{
    std::vector<std::uint8_t> chunk; // length and type, then the data
    uLong crc = 0; // of the type and the data
    uLong adler = 1; // of the strip's filtered rows
    std::size_t filteredBytes = 0;
};

// Filters and deflates strips, one after the other, for one thread.
class StripCompressor
{
public:
    StripCompressor(const TBitmap& bitmap, StripPlan plan)
        : bitmap_(bitmap)
        , plan_(plan)
        , filter_(bitmap.Width())
        , row_(filter_.RowBytes())
    {
        if (deflateInit2(&stream_, kLevel, Z_DEFLATED, -15, 8, kStrategy) != Z_OK)
            OutOfResources();
    }
    ~StripCompressor() { deflateEnd(&stream_); }
    StripCompressor(const StripCompressor&) = delete;
    StripCompressor& operator=(const StripCompressor&) = delete;

    CompressedStrip Compress(int index)
    {
        const int first = index * plan_.rowsPerStrip;
        const int end = std::min(bitmap_.Height(), first + plan_.rowsPerStrip);
        const bool last = end == bitmap_.Height();
        const std::size_t rowBytes = filter_.RowBytes();
        if (deflateReset(&stream_) != Z_OK)
            OutOfResources();
        if (first > 0)
            PrimeWithRowsAbove(first);

        CompressedStrip strip;
        strip.filteredBytes = std::size_t(end - first) * rowBytes;
        // Room for the whole strip at once; the sync flush adds a few bytes.
        strip.chunk.resize(
            kChunkHead + 2 + deflateBound(&stream_, uLong(strip.filteredBytes)) + 64);
        std::memcpy(strip.chunk.data() + 4, "IDAT", 4);
        std::size_t used = kChunkHead;
        if (index == 0)
            for (const std::uint8_t byte : ZlibHeader())
                strip.chunk[used++] = byte;
        for (int y = first; y < end; ++y) {
            filter_.Filter(
                y > 0 ? bitmap_.ScanLine(y - 1) : nullptr, bitmap_.ScanLine(y), row_.data());
            strip.adler = adler32(strip.adler, row_.data(), uInt(rowBytes));
            const int flush = y + 1 < end ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
            used = Deflate(strip.chunk, used, flush);
        }
        strip.chunk.resize(used);
        strip.crc = crc32(0, strip.chunk.data() + 4, uInt(used - 4));
        return strip;
    }

private:
    // Gives deflate the filtered rows just above the strip, up to its
    // window, as the data that came before.
    void PrimeWithRowsAbove(int first)
    {
        const std::size_t rowBytes = filter_.RowBytes();
        const int rows = int(
            std::min<std::size_t>(std::size_t(first), (kWindowBytes + rowBytes - 1) / rowBytes));
        dictionary_.resize(std::size_t(rows) * rowBytes);
        for (int k = 0; k < rows; ++k) {
            const int y = first - rows + k;
            filter_.Filter(y > 0 ? bitmap_.ScanLine(y - 1) : nullptr, bitmap_.ScanLine(y),
                dictionary_.data() + std::size_t(k) * rowBytes);
        }
        const std::size_t size = std::min(kWindowBytes, dictionary_.size());
        if (deflateSetDictionary(
                &stream_, dictionary_.data() + dictionary_.size() - size, uInt(size))
            != Z_OK)
            OutOfResources();
    }

    // Deflates row_ into out from `used` on, growing out when the bound
    // falls short; returns the bytes of out now used.
    std::size_t Deflate(std::vector<std::uint8_t>& out, std::size_t used, int flush)
    {
        stream_.next_in = row_.data();
        stream_.avail_in = uInt(row_.size());
        for (;;) {
            if (used == out.size())
                out.resize(out.size() * 2);
            stream_.next_out = out.data() + used;
            stream_.avail_out = uInt(out.size() - used);
            const int result = deflate(&stream_, flush);
            used = out.size() - stream_.avail_out;
            if (result == Z_STREAM_ERROR)
                OutOfResources();
            // Done when the input is used up and, for a flush, deflate did
            // not run out of room for what it had to put out.
            if (stream_.avail_in == 0 && (flush == Z_NO_FLUSH || stream_.avail_out > 0))
                return used;
        }
    }

    const TBitmap& bitmap_;
    StripPlan plan_;
    PngRowFilter filter_;
    std::vector<std::uint8_t> row_;
    std::vector<std::uint8_t> dictionary_;
    z_stream stream_ {};
};

// Strips handed from the compressing threads to the writing one, in order,
// with at most `window` of them made ahead of the writing.
class StripQueue
{
public:
    StripQueue(int count, int window)
        : count_(count)
        , slots_(std::size_t(window))
        , ready_(std::size_t(window), false)
    { }

    // The next strip for a thread to make, once there is room for it;
    // false when there is none left or the work has stopped.
    bool Claim(int& index)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(
            lock, [&] { return stopped_ || next_ >= count_ || next_ < taken_ + Window(); });
        if (stopped_ || next_ >= count_)
            return false;
        index = next_++;
        return true;
    }

    void Deliver(int index, CompressedStrip strip)
    {
        const std::lock_guard lock(mutex_);
        slots_[Slot(index)] = std::move(strip);
        ready_[Slot(index)] = true;
        changed_.notify_all();
    }

    // The strip of this index, once it is made; rethrows what stopped a
    // compressing thread.
    CompressedStrip Take(int index)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return ready_[Slot(index)] || failure_; });
        if (failure_)
            std::rethrow_exception(failure_);
        ready_[Slot(index)] = false;
        taken_ = index + 1;
        changed_.notify_all();
        return std::move(slots_[Slot(index)]);
    }

    void Fail(std::exception_ptr failure)
    {
        const std::lock_guard lock(mutex_);
        if (!failure_)
            failure_ = std::move(failure);
        stopped_ = true;
        changed_.notify_all();
    }

    void Stop()
    {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

private:
    int Window() const { return int(slots_.size()); }
    std::size_t Slot(int index) const { return std::size_t(index) % slots_.size(); }

    const int count_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<CompressedStrip> slots_;
    std::vector<bool> ready_;
    int next_ = 0; // the next strip to claim
    int taken_ = 0; // strips taken by the writer
    bool stopped_ = false;
    std::exception_ptr failure_;
};

// Stops the queue when the writing ends, by success or by an exception, so
// that the threads end before they are joined.
class StopOnExit
{
public:
    explicit StopOnExit(StripQueue& queue)
        : queue_(queue)
    { }
    ~StopOnExit() { queue_.Stop(); }
    StopOnExit(const StopOnExit&) = delete;
    StopOnExit& operator=(const StopOnExit&) = delete;

private:
    StripQueue& queue_;
};

void CompressOnThread(const TBitmap& bitmap, StripPlan plan, StripQueue& queue)
{
    try {
        StripCompressor compressor(bitmap, plan);
        int index = 0;
        while (queue.Claim(index))
            queue.Deliver(index, compressor.Compress(index));
    } catch (...) {
        queue.Fail(std::current_exception());
    }
}

// Writes the strips through the sink as they come, the last one with the
// stream's Adler-32 checksum added to its data.
class StripWriter
{
public:
    StripWriter(const ByteSink& sink, int count)
        : sink_(sink)
        , count_(count)
    { }

    void Write(int index, CompressedStrip strip)
    {
        adler_ = adler32_combine(adler_, strip.adler, z_off_t(strip.filteredBytes));
        std::vector<std::uint8_t>& chunk = strip.chunk;
        uLong crc = strip.crc;
        if (index + 1 == count_) {
            std::uint8_t checksum[4];
            PutBigEndian(checksum, std::uint32_t(adler_));
            chunk.insert(chunk.end(), checksum, checksum + 4);
            crc = crc32_combine(crc, crc32(0, checksum, 4), 4);
        }
        PutBigEndian(chunk.data(), std::uint32_t(chunk.size() - kChunkHead));
        std::uint8_t crcBytes[4];
        PutBigEndian(crcBytes, std::uint32_t(crc));
        chunk.insert(chunk.end(), crcBytes, crcBytes + 4);
        sink_(chunk.data(), chunk.size());
    }

private:
    const ByteSink& sink_;
    int count_;
    uLong adler_ = 1; // of the filtered rows written so far
};

} // namespace

void WritePng(const TBitmap& bitmap, const ByteSink& sink, int threads)
{
    PngRowFilter filter(bitmap.Width());
    const StripPlan plan = PlanStrips(bitmap, filter.RowBytes());

    std::vector<std::uint8_t> header(std::begin(kSignature), std::end(kSignature));
    std::vector<std::uint8_t> info(13);
    PutBigEndian(info.data(), std::uint32_t(bitmap.Width()));
    PutBigEndian(info.data() + 4, std::uint32_t(bitmap.Height()));
    info[8] = 8; // bits a channel
    info[9] = 2; // truecolour; compression, filter and interlace methods 0
    const std::vector<std::uint8_t> ihdr = Chunk("IHDR", info);
    header.insert(header.end(), ihdr.begin(), ihdr.end());
    sink(header.data(), header.size());

    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min(threads, plan.count);
    StripWriter writer(sink, plan.count);
    StripQueue queue(plan.count, 2 * threads);
    std::vector<std::jthread> workers;
    const StopOnExit stop(queue); // before the workers are joined
    for (int k = 0; k < threads; ++k) {
        try {
            workers.emplace_back(
                [&bitmap, plan, &queue] { CompressOnThread(bitmap, plan, queue); });
        } catch (const std::system_error&) {
            break; // fewer threads; the calling thread alone if none started
        }
    }
    if (workers.empty()) {
        StripCompressor compressor(bitmap, plan);
        for (int index = 0; index < plan.count; ++index)
            writer.Write(index, compressor.Compress(index));
    } else {
        for (int index = 0; index < plan.count; ++index)
            writer.Write(index, queue.Take(index));
    }
    const std::vector<std::uint8_t> end = Chunk("IEND", {});
    sink(end.data(), end.size());
}

} // namespace zentriscal
