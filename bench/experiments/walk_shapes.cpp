/*
 * Turns a walk shape into the distance the walk advances and the source and destination offsets of
 * the slot it yields.
 */
#include "bench/experiments/walk_shapes.h"

namespace {

constexpr std::uint64_t line_size = 64;
constexpr std::uint64_t page_size = 4096;
constexpr std::uint64_t source_shift = page_size / 2;

std::uint64_t whole_pages(std::uint64_t bytes)
{
    // 4097 bytes become 8192, 4096 stay 4096, and 0 still takes a page so that the walk advances.
    return bytes == 0 ? page_size : (bytes + page_size - 1) / page_size * page_size;
}

} // namespace

std::string_view walk_shape_name(WalkShape shape)
{
    switch (shape) {
    case WalkShape::packed: return "packed";
    case WalkShape::source_shifted: return "source_shifted";
    case WalkShape::line_gap: return "line_gap";
    case WalkShape::new_page: break;
    }
    return "new_page";
}

std::uint64_t walk_step(WalkShape shape, std::uint64_t room)
{
    if (shape == WalkShape::line_gap) return room + line_size;
    if (shape == WalkShape::new_page) return whole_pages(room);
    return room;
}

WalkSlot next_slot(WalkShape shape, PoolWalk &walk, std::uint64_t room)
{
    const std::uint64_t slot = walk.next(walk_step(shape, room));
    return {slot, shape == WalkShape::source_shifted ? slot + source_shift : slot};
}

PoolWalk walk_within(std::uint64_t half_bytes)
{
    // half_bytes must exceed walk_slack, or the unsigned subtraction wraps or leaves an empty
    // walk.
    return PoolWalk(half_bytes - walk_slack);
}
