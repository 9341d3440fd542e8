#include "tools/tune/copy_pool.h"

#include <cstring>
#include <sys/mman.h>

namespace {

constexpr std::uint64_t page_bytes = 4096;

} // namespace

std::uint64_t slot_bytes(std::uint64_t size) { return (size + page_bytes - 1) / page_bytes * page_bytes; }

std::uint64_t slots_per_member(std::uint64_t size, std::uint64_t outermost_cache)
{
    return size < outermost_cache ? 4 : 2;
}

std::uint64_t pool_bytes_needed(std::uint64_t size, unsigned members, std::uint64_t outermost_cache)
{
    return members * slots_per_member(size, outermost_cache) * slot_bytes(size);
}

CopyPool::CopyPool(std::uint64_t bytes, CopyTeam &team)
{
    void *mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return;
    // Large pages where the system grants them: with small ones a walk over
    // cold blocks measures the page-table walks (costly in a virtual machine)
    // more than the stores. Refused, the pool is still usable.
    madvise(mapped, bytes, MADV_HUGEPAGE);
    data_ = static_cast<unsigned char *>(mapped);
    bytes_ = bytes;
    const unsigned members = team.size();
    const std::uint64_t share = bytes / page_bytes / members * page_bytes;
    team.run(members, [&](unsigned member) {
        const std::uint64_t begin = member * share;
        const std::uint64_t end = member + 1 == members ? bytes : begin + share;
        std::memset(data_ + begin, 0x5a, end - begin);
    });
}

CopyPool::~CopyPool()
{
    if (data_ != nullptr) munmap(data_, bytes_);
}
