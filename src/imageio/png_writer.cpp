#include "png_writer.h"

#include "graphics/exceptions.h"
#include "png_row_filter.h"

#include <zlib.h>

#include <algorithm>
#include <array>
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

// Each strip is deflated first with zlib's run-length strategy on the rows
// filtered as below: on photographs it came out as small as zlib's default
// strategy up to level 4 and within 7 % of ImageMagick's default PNG, in
// less time than any of them (bench/README.md). A strip that it shrinks to
// under a sixteenth holds long repeats (flat colours, drawings), where
// matches further back pay: it is deflated again at level 6 with the
// default strategy, and the smaller of the two kept. (At a quarter, the
// black corners of a photograph's kaleidoscope cost a third more time for
// no smaller file.)
constexpr int kRunLevel = 1;
constexpr int kMatchLevel = 6;
constexpr std::size_t kRepeatsShare = 16; // deflated to under 1 / kRepeatsShare: try matches
constexpr std::size_t kStripBytes = std::size_t(1) << 20; // row bytes a strip, at least
constexpr std::size_t kWindowBytes = 32768; // how far deflate reaches back
constexpr std::size_t kChunkHead = 8; // length and type
constexpr std::size_t kZlibHeader = 2;
constexpr std::uint8_t kSignature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
constexpr std::uint8_t kTruecolour = 2;
constexpr std::uint8_t kIndexedColour = 3;

[[noreturn]] void OutOfResources()
{
    throw PictureTooLargeError("Out of system resources");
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

// The zlib stream's first two bytes: deflate with a 32 KiB window, the
// fastest level's class (the class only describes the stream), with its
// check bits.
constexpr std::uint8_t kZlibMethod = 0x78;
constexpr std::uint8_t kZlibFlags = 31 - (kZlibMethod * 256) % 31;

// The colours of a picture that has at most 256 of them, each with its
// index, in the order they first appear row after row: such a picture is
// written with a palette, a byte a pixel, as ImageMagick writes it (a third
// of the bytes to deflate, and a file of about half the size on flat
// colours). Colours are looked up in a small open hash table; a pixel like
// the one before it (most pixels, where colours are flat) costs one
// comparison.
class Palette
{
public:
    static constexpr std::size_t kMaxColours = 256;

    // Whether the bitmap has at most kMaxColours colours; reading stops at
    // the first colour beyond them.
    bool Collect(const Image& bitmap)
    {
        const std::size_t width = std::size_t(bitmap.Width());
        for (int y = 0; y < bitmap.Height(); ++y) {
            const std::uint32_t* row = bitmap.ScanLine(y);
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint32_t rgb = row[x] & kRgb;
                if (rgb == lastRgb_)
                    continue;
                std::size_t slot = SlotOf(rgb);
                if (keys_[slot] == 0) {
                    if (colours_.size() == kMaxColours)
                        return false;
                    keys_[slot] = rgb | kUsed;
                    indexes_[slot] = std::uint8_t(colours_.size());
                    colours_.push_back(rgb);
                }
                lastRgb_ = rgb;
                lastIndex_ = indexes_[slot];
            }
        }
        return true;
    }

    const std::vector<std::uint32_t>& Colours() const { return colours_; }

    // The PLTE chunk's data: red, green and blue of each colour.
    std::vector<std::uint8_t> Entries() const
    {
        std::vector<std::uint8_t> entries;
        for (const std::uint32_t rgb : colours_)
            entries.insert(entries.end(),
                { std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb) });
        return entries;
    }

    // The indexes of a row's pixels, all of them colours of the palette.
    void Index(const std::uint32_t* row, std::size_t width, std::uint8_t* out) const
    {
        std::uint32_t last = lastRgb_;
        std::uint8_t index = lastIndex_;
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t rgb = row[x] & kRgb;
            if (rgb != last) {
                last = rgb;
                index = indexes_[SlotOf(rgb)];
            }
            out[x] = index;
        }
    }

private:
    static constexpr std::uint32_t kRgb = 0xFFFFFF;
    static constexpr std::uint32_t kUsed = 0x1000000; // a key of 0 marks a free slot
    static constexpr int kSlotBits = 10; // four times the most colours
    static constexpr std::size_t kSlots = std::size_t(1) << kSlotBits;

    // The slot holding rgb, or the free slot where it goes.
    std::size_t SlotOf(std::uint32_t rgb) const
    {
        std::size_t slot = (rgb * 2654435761u) >> (32 - kSlotBits);
        while (keys_[slot] != 0 && keys_[slot] != (rgb | kUsed))
            slot = (slot + 1) & (kSlots - 1);
        return slot;
    }

    std::array<std::uint32_t, kSlots> keys_ {};
    std::array<std::uint8_t, kSlots> indexes_ {};
    std::vector<std::uint32_t> colours_;
    std::uint32_t lastRgb_ = 0xFFFFFFFF; // no colour: the first pixel is looked up
    std::uint8_t lastIndex_ = 0;
};

// The rows of the image data as the chosen colour type makes them, each
// behind its filter type: for truecolour filtered as good encoders filter
// them (png_row_filter.h); for a palette the indexes unfiltered (filter
// type None, as libpng advises for indexed colour).
class PngRows
{
public:
    PngRows(const Image& bitmap, const Palette* palette)
        : bitmap_(bitmap)
        , palette_(palette)
        , filter_(palette ? 0 : bitmap.Width())
    { }

    std::size_t RowBytes() const
    {
        return palette_ ? std::size_t(bitmap_.Width()) + 1 : filter_.RowBytes();
    }

    // Row y into out, RowBytes() long. Rows made one after the other are
    // converted once.
    void Make(int y, std::uint8_t* out)
    {
        if (palette_) {
            out[0] = 0;
            palette_->Index(bitmap_.ScanLine(y), std::size_t(bitmap_.Width()), out + 1);
            return;
        }
        filter_.Filter(y > 0 ? bitmap_.ScanLine(y - 1) : nullptr, bitmap_.ScanLine(y), out);
    }

private:
    const Image& bitmap_;
    const Palette* palette_;
    PngRowFilter filter_;
};

// Which rows make which strip.
struct StripPlan
{
    int rowsPerStrip;
    int count;
};

StripPlan PlanStrips(const Image& bitmap, std::size_t rowBytes)
{
    const int rows = int(std::clamp<std::size_t>(kStripBytes / rowBytes, 1, 1 << 30));
    return { rows, (bitmap.Height() + rows - 1) / rows };
}

// One strip's IDAT chunk, all but its CRC written: the strip's deflate data
// (the zlib header first in the first strip), and the CRC and the Adler-32
// checksum of its rows to go with it.
struct CompressedStrip
{
    std::vector<std::uint8_t> chunk; // length and type, then the data
    uLong crc = 0; // of the type and the data
    uLong adler = 1; // of the strip's rows
    std::size_t filteredBytes = 0;
};

// A raw deflate stream of one level and strategy, for strip after strip.
class Deflater
{
public:
    Deflater(int level, int strategy)
    {
        if (deflateInit2(&stream_, level, Z_DEFLATED, -15, 8, strategy) != Z_OK)
            OutOfResources();
    }
    ~Deflater() { deflateEnd(&stream_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Deflates the strip's rows into chunk, from `used` on (the chunk grown
    // as needed), after the dictionary as the data that came before; ends
    // on a sync flush, or ends the stream for the last strip. Returns the
    // bytes of chunk used.
    std::size_t Strip(const std::vector<std::uint8_t>& dictionary, const std::uint8_t* rows,
        std::size_t size, bool last, std::vector<std::uint8_t>& chunk, std::size_t used)
    {
        if (deflateReset(&stream_) != Z_OK)
            OutOfResources();
        const std::size_t primed = std::min(kWindowBytes, dictionary.size());
        if (primed > 0
            && deflateSetDictionary(
                   &stream_, dictionary.data() + dictionary.size() - primed, uInt(primed))
                != Z_OK)
            OutOfResources();
        // Room for the whole strip at once; the sync flush adds a few bytes.
        chunk.resize(used + deflateBound(&stream_, uLong(size)) + 64);
        stream_.next_in = const_cast<std::uint8_t*>(rows);
        stream_.avail_in = uInt(size);
        const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            if (used == chunk.size())
                chunk.resize(chunk.size() * 2);
            stream_.next_out = chunk.data() + used;
            stream_.avail_out = uInt(chunk.size() - used);
            const int result = deflate(&stream_, flush);
            used = chunk.size() - stream_.avail_out;
            if (result == Z_STREAM_ERROR)
                OutOfResources();
            // Done when the input is used up and deflate did not run out of
            // room for what the flush had to put out.
            if (stream_.avail_in == 0 && stream_.avail_out > 0)
                return used;
        }
    }

private:
    z_stream stream_ {};
};

// Makes and deflates strips, one after the other, for one thread.
class StripCompressor
{
public:
    StripCompressor(const Image& bitmap, const Palette* palette, StripPlan plan)
        : height_(bitmap.Height())
        , plan_(plan)
        , rows_(bitmap, palette)
        , runs_(kRunLevel, Z_RLE)
        , matches_(kMatchLevel, Z_DEFAULT_STRATEGY)
    { }

    CompressedStrip Compress(int index)
    {
        const int first = index * plan_.rowsPerStrip;
        const int end = std::min(height_, first + plan_.rowsPerStrip);
        const bool last = end == height_;
        const std::size_t rowBytes = rows_.RowBytes();
        MakeDictionary(first);
        strip_.resize(std::size_t(end - first) * rowBytes);
        for (int y = first; y < end; ++y)
            rows_.Make(y, strip_.data() + std::size_t(y - first) * rowBytes);

        CompressedStrip strip;
        strip.filteredBytes = strip_.size();
        strip.adler = adler32(strip.adler, strip_.data(), uInt(strip_.size()));
        // The zlib header goes before the first strip's data.
        const std::size_t start = kChunkHead + (index == 0 ? kZlibHeader : 0);
        std::size_t used
            = runs_.Strip(dictionary_, strip_.data(), strip_.size(), last, strip.chunk, start);
        if (used - start < strip_.size() / kRepeatsShare) {
            const std::size_t matched
                = matches_.Strip(dictionary_, strip_.data(), strip_.size(), last, other_, start);
            if (matched < used) {
                std::swap(strip.chunk, other_);
                used = matched;
            }
        }
        strip.chunk.resize(used);
        std::memcpy(strip.chunk.data() + 4, "IDAT", 4);
        if (index == 0) {
            strip.chunk[kChunkHead] = kZlibMethod;
            strip.chunk[kChunkHead + 1] = kZlibFlags;
        }
        strip.crc = crc32(0, strip.chunk.data() + 4, uInt(used - 4));
        return strip;
    }

private:
    // The rows just above the strip, up to deflate's window, for it to
    // reach back into as the data that came before.
    void MakeDictionary(int first)
    {
        const std::size_t rowBytes = rows_.RowBytes();
        const int rows = int(
            std::min<std::size_t>(std::size_t(first), (kWindowBytes + rowBytes - 1) / rowBytes));
        dictionary_.resize(std::size_t(rows) * rowBytes);
        for (int k = 0; k < rows; ++k)
            rows_.Make(first - rows + k, dictionary_.data() + std::size_t(k) * rowBytes);
    }

    int height_;
    StripPlan plan_;
    PngRows rows_;
    Deflater runs_;
    Deflater matches_;
    std::vector<std::uint8_t> dictionary_;
    std::vector<std::uint8_t> strip_;
    std::vector<std::uint8_t> other_; // the second try's chunk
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

void CompressOnThread(
    const Image& bitmap, const Palette* palette, StripPlan plan, StripQueue& queue)
{
    try {
        StripCompressor compressor(bitmap, palette, plan);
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

void WritePng(const Image& bitmap, const ByteSink& sink, int threads)
{
    Palette palette;
    const Palette* indexed
        = palette.Collect(bitmap) && !palette.Colours().empty() ? &palette : nullptr;
    const StripPlan plan = PlanStrips(bitmap, PngRows(bitmap, indexed).RowBytes());

    std::vector<std::uint8_t> header(std::begin(kSignature), std::end(kSignature));
    std::vector<std::uint8_t> info(13);
    PutBigEndian(info.data(), std::uint32_t(bitmap.Width()));
    PutBigEndian(info.data() + 4, std::uint32_t(bitmap.Height()));
    info[8] = 8; // bits a channel
    info[9] = indexed ? kIndexedColour : kTruecolour; // compression, filter, interlace: 0
    const std::vector<std::uint8_t> ihdr = Chunk("IHDR", info);
    header.insert(header.end(), ihdr.begin(), ihdr.end());
    if (indexed) {
        const std::vector<std::uint8_t> plte = Chunk("PLTE", palette.Entries());
        header.insert(header.end(), plte.begin(), plte.end());
    }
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
            workers.emplace_back([&bitmap, indexed, plan, &queue] {
                CompressOnThread(bitmap, indexed, plan, queue);
            });
        } catch (const std::system_error&) {
            break; // fewer threads; the calling thread alone if none started
        }
    }
    if (workers.empty()) {
        StripCompressor compressor(bitmap, indexed, plan);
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
