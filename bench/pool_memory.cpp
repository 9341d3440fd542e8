/*
 * Allocates pools with page-aligned operator new and frees them with the aligned delete that must
 * match it.
 */
#include "bench/pool_memory.h"

#include <new>

namespace {

constexpr std::align_val_t page_alignment{4096};

} // namespace

void PoolMemoryRelease::operator()(unsigned char *memory) const
{
    ::operator delete(memory, page_alignment);
}

PoolMemory allocate_pool_memory(std::uint64_t bytes)
{
    return PoolMemory(static_cast<unsigned char *>(::operator new(bytes, page_alignment)));
}
