#include "large_memory.h"

#include <new>
#include <sys/mman.h>

namespace zentriscal {

namespace {

// Whole cache lines, as vector code and libraries that write with the widest
// vectors expect.
constexpr std::align_val_t kSmallAlignment { 64 };

} // namespace

void LargeRelease::operator()(void* memory) const
{
    if (mappedBytes > 0)
        ::munmap(memory, mappedBytes);
    else
        ::operator delete[](memory, kSmallAlignment);
}

std::unique_ptr<std::byte[], LargeRelease> AllocateLargeBytes(std::size_t bytes)
{
    if (bytes == 0)
        return {};
    if (bytes < kMappedFrom)
        return std::unique_ptr<std::byte[], LargeRelease>(
            static_cast<std::byte*>(::operator new[](bytes, kSmallAlignment)), LargeRelease {});
    void* memory
        = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
    ::madvise(memory, bytes, MADV_HUGEPAGE); // a hint: without it, ordinary pages
#endif
    return std::unique_ptr<std::byte[], LargeRelease>(
        static_cast<std::byte*>(memory), LargeRelease { bytes });
}

} // namespace zentriscal
