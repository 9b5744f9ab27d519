#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace zentriscal {

// Gives back memory of LargeArray. Large arrays take memory mapped for them
// alone, marked for huge pages where the system offers them: the first
// touches of 48 MB then cost a few dozen page faults instead of twelve
// thousand, which on a virtual machine cost more than filling the memory.
struct LargeRelease
{
    std::size_t mappedBytes = 0; // 0: allocated with new[], aligned to 64 bytes
    void operator()(void* memory) const;
};

// An array of plain values, left as the memory comes (zero where it was
// mapped, anything otherwise), its start aligned to at least 64 bytes.
template <class T> using LargeArray = std::unique_ptr<T[], LargeRelease>;

// Memory of `bytes` for LargeArray, mapped from kMappedFrom bytes on.
// Throws std::bad_alloc.
std::unique_ptr<std::byte[], LargeRelease> AllocateLargeBytes(std::size_t bytes);
inline constexpr std::size_t kMappedFrom = std::size_t(2) << 20;

template <class T> LargeArray<T> AllocateLarge(std::size_t count)
{
    static_assert(std::is_trivially_default_constructible_v<
                      T> && std::is_trivially_destructible_v<T> && alignof(T) <= 64);
    auto bytes = AllocateLargeBytes(count * sizeof(T));
    const LargeRelease release = bytes.get_deleter();
    return LargeArray<T>(reinterpret_cast<T*>(bytes.release()), release);
}

} // namespace zentriscal
