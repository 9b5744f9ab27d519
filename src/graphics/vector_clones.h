#pragma once

#include <cstdint>

// Marks a loop's function to be built for the processor's widest vectors
// too: the program picks the widest the processor runs when it starts. The
// clones do the same integer work, so they give the same bytes.
#if defined(__x86_64__)
#define ZENTRISCAL_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define ZENTRISCAL_VECTOR_CLONES
#endif

namespace zentriscal {

// Sixteen bytes as the vector registers hold them, for byte shuffles that
// each clone builds from its own instructions.
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));

} // namespace zentriscal
