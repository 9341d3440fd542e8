#include "bench/memory/copy_blocks.h"

#include <cstring>
#include <memory>

namespace {

constexpr std::size_t page_size = 4096;

// With huge pages each block starts on a huge page of its own.
std::uint64_t whole_pages(std::uint64_t bytes)
{
    const std::uint64_t unit = huge_pages_wanted() ? huge_page_size : page_size;
    return (bytes + unit - 1) / unit * unit;
}

// Byte i of the source: a pattern with a long period, so that a copy from a
// shifted place cannot match by accident, and no zero, so that it differs
// from the zeroed destination.
void fill_source(unsigned char *source, std::uint64_t count)
{
    for (std::uint64_t i = 0; i < count; ++i) {
        source[i] = static_cast<unsigned char>(1 + i % 251);
    }
}

std::unique_ptr<CopyBlocks> kept_blocks;

} // namespace

CopyBlocks::CopyBlocks(std::uint64_t room)
    : room_(room), span_(whole_pages(room)),
      memory_(2 * span_)
{
    // Writing both blocks in full faults every page in now, not in a timed copy.
    std::memset(memory_.data(), 0, span_);
    fill_source(memory_.data() + span_, span_);
}

const CopyBlocks &blocks_with_room(std::uint64_t room)
{
    if (!kept_blocks || kept_blocks->room() != room) {
        kept_blocks.reset();
        kept_blocks = std::make_unique<CopyBlocks>(room);
    }
    return *kept_blocks;
}

void release_blocks()
{
    kept_blocks.reset();
}
