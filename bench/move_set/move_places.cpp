/*
 * Lays a fixed-size case out in the suite's blocks, and checks a routine by a single call whose
 * result is compared byte by byte. Both checks rewrite the destination block over the whole room
 * before that call, so earlier contents do not matter, and they are lost. The source block is read
 * but never written.
 */
#include "bench/move_set/move_places.h"

#include <cstring>

namespace {

// The blocks' pattern (as the suite's source block holds it): a long
// period, so that a shifted move cannot match by accident, and no zero.
unsigned char pattern_byte(std::uint64_t index)
{
    return static_cast<unsigned char>(1 + index % 251);
}

// Byte `index` of the destination block after the move, relative to the
// lower block of an overlapping case.
unsigned char byte_after_move(const MoveCase &move_case, std::uint64_t index)
{
    const std::uint64_t distance = move_case.distance;
    // With distance 24, byte 0 must now hold pattern_byte(24), which is 25.
    if (move_case.direction == MoveDirection::forward && index < move_case.count) {
        return pattern_byte(index + distance);
    }
    // Here the destination is the upper block: with distance 24, byte 24 must hold
    // pattern_byte(0), which is 1, while bytes 0 to 23 keep their own pattern.
    const bool upward = move_case.direction == MoveDirection::backward || move_case.direction == MoveDirection::chain;
    if (upward && index >= distance && index < distance + move_case.count) {
        return pattern_byte(index - distance);
    }
    return pattern_byte(index);
}

bool all_zero(const unsigned char *bytes, std::uint64_t count)
{
    for (std::uint64_t i = 0; i < count; ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

} // namespace

MovePlaces move_places(const CopyBlocks &blocks, const MoveCase &move_case)
{
    unsigned char *lower = blocks.destination(0);
    switch (move_case.direction) {
    case MoveDirection::disjoint: return {lower, blocks.source(0)};
    case MoveDirection::forward: return {lower, lower + move_case.distance};
    case MoveDirection::backward:
    case MoveDirection::chain: break;
    }
    return {lower + move_case.distance, lower};
}

bool moves_correctly(CopyFunction move, const CopyBlocks &blocks, const MoveCase &move_case)
{
    const MovePlaces places = move_places(blocks, move_case);
    unsigned char *block = blocks.destination(0);
    const std::uint64_t room = blocks.room();
    // The source block is still intact after the call, so it serves as the expected result; a
    // skipped byte stays zero and differs from it. The room must be at least the count, or the
    // unsigned subtraction wraps.
    if (move_case.direction == MoveDirection::disjoint) {
        std::memset(block, 0, room);
        move(places.destination, places.source, move_case.count);
        return std::memcmp(block, places.source, move_case.count) == 0 &&
               all_zero(block + move_case.count, room - move_case.count);
    }
    // The pattern covers the room past both blocks too, so a stray write there is caught.
    for (std::uint64_t i = 0; i < room; ++i) block[i] = pattern_byte(i);
    move(places.destination, places.source, move_case.count);
    for (std::uint64_t i = 0; i < room; ++i) {
        if (block[i] != byte_after_move(move_case, i)) return false;
    }
    return true;
}

bool sets_correctly(SetFunction set, const CopyBlocks &blocks, const SetCase &set_case,
                    int value)
{
    unsigned char *block = blocks.destination(0);
    const std::uint64_t room = blocks.room();
    std::memset(block, 0, room);
    set(block + set_case.offset, value, set_case.count);
    const auto expected = static_cast<unsigned char>(value);
    for (std::uint64_t i = 0; i < set_case.count; ++i) {
        if (block[set_case.offset + i] != expected) return false;
    }
    // Offset plus count must not exceed the room, as room - end is unsigned. At offset 0 the range
    // before the block is empty and passes.
    const std::uint64_t end = set_case.offset + set_case.count;
    return all_zero(block, set_case.offset) && all_zero(block + end, room - end);
}
