/*
 * Sizes the pool from page-rounded slots, then allocates it and has the team write every page
 * once.
 */
#include "tools/tune/copy_pool.h"

#include <cstring>
#include <new>

#include "measure/threads/team_span.h"

namespace {

constexpr std::uint64_t page_bytes = 4096;

} // namespace

// 4097 bytes take 8192, and a size already on a page boundary stays as it is.
std::uint64_t slot_bytes(std::uint64_t size) { return (size + page_bytes - 1) / page_bytes * page_bytes; }

std::uint64_t slots_per_member(std::uint64_t size, std::uint64_t outermost_cache)
{
    return size < outermost_cache ? 4 : 2;
}

std::uint64_t pool_bytes_needed(std::uint64_t size, unsigned members, std::uint64_t outermost_cache)
{
    return members * slots_per_member(size, outermost_cache) * slot_bytes(size);
}

CopyPool::CopyPool(std::uint64_t bytes, ThreadTeam &team)
{
    try {
        memory_ = std::make_unique<BlockMemory>(bytes, PageKind::huge);
    } catch (const std::bad_alloc &) {
        // `bytes_` is still 0 here, which is how the caller learns of the failure.
        return;
    }
    bytes_ = bytes;
    unsigned char *data = memory_->data();
    const unsigned members = team.size();
    // Shares are whole pages, so the last member takes the remainder: of 10 pages among 4 members,
    // three get 2 and the last 4.
    const std::uint64_t share = bytes / page_bytes / members * page_bytes;
    run_spanned(team, members, [&](unsigned member) {
        const std::uint64_t begin = member * share;
        const std::uint64_t end = member + 1 == members ? bytes : begin + share;
        std::memset(data + begin, 0x5a, end - begin);
    });
}
