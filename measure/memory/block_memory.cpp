/*
 * Allocates blocks either with aligned operator new or as a mapping advised to use huge pages, and
 * releases each the way it was obtained. mapped_ records which: 0 means operator new, anything
 * else is the length to unmap. The process-wide flag is read when a block is constructed without a
 * page kind, so changing it leaves existing blocks as they are.
 */
#include "measure/memory/block_memory.h"

#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <new>

#include "measure/resources/resource_refusal.h"

namespace {

constexpr std::size_t page_size = 4096;

// Relaxed access is enough because the flag publishes no other data.
std::atomic<bool> huge_pages_on{false};

std::uint64_t round_up(std::uint64_t bytes, std::uint64_t unit)
{
    return (bytes + unit - 1) / unit * unit;
}

// Maps one huge page more than asked, then returns the ends outside the
// 2 MiB-aligned part, so that the block starts and ends on huge page bounds.
unsigned char *map_huge_aligned(std::uint64_t bytes)
{
    const std::uint64_t over = bytes + huge_page_size;
    void *mapping = mmap(nullptr, over, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) throw MemoryRefused(memory_refusal_line(bytes, "blocks on huge pages"));
    auto *start = static_cast<unsigned char *>(mapping);
    auto *aligned = reinterpret_cast<unsigned char *>(
        round_up(reinterpret_cast<std::uintptr_t>(start), huge_page_size));
    // For 4 MiB mapped at address 3 MiB, over is 6 MiB and aligned is 4 MiB, so 1 MiB goes back at
    // each end. The front may be empty, and munmap rejects a zero length; the tail never is, since
    // before stays below one huge page.
    const std::uint64_t before = static_cast<std::uint64_t>(aligned - start);
    if (before != 0) munmap(start, before);
    munmap(aligned + bytes, over - before - bytes);
    return aligned;
}

} // namespace

void set_huge_pages(bool wanted)
{
    huge_pages_on.store(wanted, std::memory_order_relaxed);
}

bool huge_pages_wanted()
{
    return huge_pages_on.load(std::memory_order_relaxed);
}

BlockMemory::BlockMemory(std::uint64_t bytes)
    : BlockMemory(bytes, huge_pages_wanted() ? PageKind::huge : PageKind::ordinary)
{
}

BlockMemory::BlockMemory(std::uint64_t bytes, PageKind pages)
{
    if (pages == PageKind::ordinary) {
        mapped_ = 0;
        try {
            data_ = static_cast<unsigned char *>(::operator new(bytes, std::align_val_t{page_size}));
        } catch (const std::bad_alloc &) {
            throw MemoryRefused(memory_refusal_line(bytes, "blocks"));
        }
        return;
    }
    // Zero bytes still take one huge page, as a mapped_ of 0 would send the destructor to operator
    // delete.
    mapped_ = round_up(bytes == 0 ? 1 : bytes, huge_page_size);
    data_ = map_huge_aligned(mapped_);
    // Refused advice is only recorded; the mapping remains usable.
    if (madvise(data_, mapped_, MADV_HUGEPAGE) != 0) advice_error_ = errno;
}

BlockMemory::~BlockMemory()
{
    if (mapped_ != 0) {
        munmap(data_, mapped_);
    } else {
        ::operator delete(data_, std::align_val_t{page_size});
    }
}
