/*
 * Runs each step on all members of the thread team, each writing its result to its own slot, so
 * that no lock is needed. The constructor gives every member its blocks. A checked run then clears
 * the destinations, copies together and compares, in that order: without the clearing, bytes left
 * by earlier copies could pass the comparison.
 */
#include "bench/threads/threaded_copy.h"

#include <chrono>
#include <cstring>

#include "measure/threads/processor_pinning.h"
#include "driver/read_timestamp.h"

// The team is declared before the block list, so its size is ready when the list is sized.
ThreadedCopy::ThreadedCopy(std::vector<int> processors, std::uint64_t room, ThreadCopyRecorder recorder)
    : team_(std::move(processors)), room_(room), blocks_(team_.size()), recorder_(std::move(recorder))
{
    team_.run_on_each([&](unsigned member) {
        const int processor = current_processor();
        blocks_[member] = std::make_unique<CopyBlocks>(room_);
        const CopyBlocks &blocks = *blocks_[member];
        record(ThreadCopyRecord::Step::allocated, member, processor, blocks.destination(0), blocks.source(0),
               blocks.span());
    });
}

void ThreadedCopy::record(ThreadCopyRecord::Step step, unsigned member, int processor_before,
                          const unsigned char *destination, const unsigned char *source, std::uint64_t bytes) const
{
    // Without a recorder the processor and thread lookups below are skipped.
    if (!recorder_) return;
    recorder_({step, member, team_.processor(member), processor_before, current_processor(),
               std::this_thread::get_id(), destination, source, bytes});
}

void ThreadedCopy::clear_destinations(std::uint64_t count)
{
    team_.run_on_each([&](unsigned member) { std::memset(blocks_[member]->destination(0), 0, count); });
}

std::vector<ThreadCopyTiming> ThreadedCopy::copy_together(CopyFunction copy, std::uint64_t count,
                                                          std::uint64_t copies)
{
    using clock = std::chrono::steady_clock;
    std::vector<ThreadCopyTiming> timings(threads());
    team_.run_on_each([&](unsigned member) {
        unsigned char *destination = blocks_[member]->destination(0);
        const unsigned char *source = blocks_[member]->source(0);
        const int processor = current_processor();
        // Waits at the barrier before reading the clocks, so that waiting for slower members stays
        // out of the ticks and seconds.
        team_.start_together();
        const clock::time_point start_time = clock::now();
        const std::uint64_t start = read_timestamp();
        for (std::uint64_t i = 0; i < copies; ++i) {
            copy(destination, source, count);
            // Each copy is made: the compiler may assume nothing about the memory.
            asm volatile("" : : : "memory");
        }
        const std::uint64_t ticks = read_timestamp() - start;
        const std::chrono::duration<double> elapsed = clock::now() - start_time;
        timings[member] = {ticks, elapsed.count()};
        record(ThreadCopyRecord::Step::copied, member, processor, destination, source, count);
    });
    return timings;
}

std::vector<bool> ThreadedCopy::destinations_hold_sources(std::uint64_t bytes)
{
    // Holds char rather than bool: a vector of bool packs its flags into shared words, and members
    // writing neighbouring flags at once would race.
    std::vector<char> holds(threads());
    team_.run_on_each([&](unsigned member) {
        holds[member] = std::memcmp(blocks_[member]->destination(0), blocks_[member]->source(0), bytes) == 0;
    });
    return {holds.begin(), holds.end()};
}
