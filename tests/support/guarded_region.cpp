/*
 * Reserves the usable pages plus two more with no access, then opens only the middle to reads and
 * writes. fill_pattern is deterministic, so equal seeds and lengths give equal bytes.
 */
#include "tests/support/guarded_region.h"

#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>

std::size_t page_size()
{
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

GuardedRegion::GuardedRegion(std::size_t size)
{
    const std::size_t page = page_size();
    // With 4096-byte pages, 5000 becomes 8192, and 0 stays 0.
    size_ = (size + page - 1) / page * page;
    mapping_size_ = size_ + 2 * page;
    void *mapping = mmap(nullptr, mapping_size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        throw std::runtime_error("mmap failed");
    }
    mapping_ = static_cast<unsigned char *>(mapping);
    usable_ = mapping_ + page;
    if (size_ != 0 && mprotect(usable_, size_, PROT_READ | PROT_WRITE) != 0) {
        // The destructor does not run when the constructor throws, so the mapping is released
        // here.
        munmap(mapping_, mapping_size_);
        throw std::runtime_error("mprotect failed");
    }
}

GuardedRegion::~GuardedRegion()
{
    munmap(mapping_, mapping_size_);
}

void fill_pattern(std::span<unsigned char> bytes, std::uint32_t seed)
{
    // xorshift32: full period of 2^32 - 1, never stuck at zero.
    std::uint32_t state = seed * 2654435761u + 0x9E3779B9u;
    // Zero is a fixed point of the shifts and xors below: every byte would be 0.
    if (state == 0) {
        state = 1;
    }
    for (unsigned char &byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<unsigned char>(state >> 24);
    }
}
