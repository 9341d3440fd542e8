#include "bench/threads/thread_copies.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "bench/memory/copy_blocks.h"
#include "measure/threads/processor_pinning.h"
#include "bench/threads/threaded_copy.h"
#include "bench/offsets/time_copy.h"
#include "copylib/copylib.h"

namespace {

constexpr std::uint64_t smallest_size = std::uint64_t{1} << 20; // 1 MiB
constexpr std::uint64_t largest_size = std::uint64_t{1} << 28;  // 256 MiB
const char *const family_routines[] = {"fast_copy", "memcpy", "copy_movsb", "copy_stream_avx", "load_store_loop_64"};

struct ThreadedRoutine {
    CopyRoutine routine;
    bool nontemporal_forced;
};

std::vector<int> family_processors;
std::unique_ptr<ThreadedCopy> kept_team;

std::vector<ThreadedRoutine> threaded_routines(const std::vector<CopyRoutine> &routines)
{
    std::vector<ThreadedRoutine> chosen;
    for (const char *name : family_routines) {
        const auto found = std::find_if(routines.begin(), routines.end(),
                                        [&](const CopyRoutine &routine) { return routine.name == name; });
        if (found == routines.end() || !found->runs_on_this_processor()) continue;
        chosen.push_back({*found, false});
        if (found->name == "fast_copy") {
            CopyRoutine forced = *found;
            forced.name = "fast_copy_nontemporal";
            forced.label += ", non-temporal stores forced";
            chosen.push_back({forced, true});
        }
    }
    return chosen;
}

// A team for `threads` threads with blocks of `room` bytes, kept while
// consecutive benchmarks ask for the same. The single-thread family's blocks
// are freed first: the teams of large sizes hold a pair of blocks per thread.
ThreadedCopy &team_for(unsigned threads, std::uint64_t room)
{
    if (!kept_team || kept_team->threads() != threads || kept_team->room() != room) {
        kept_team.reset();
        release_blocks();
        kept_team = std::make_unique<ThreadedCopy>(
            std::vector<int>(family_processors.begin(), family_processors.begin() + threads), room);
    }
    return *kept_team;
}

// fast_copy's threshold for one benchmark: below the size when non-temporal
// stores are forced, so that every copy's bulk crosses it; put back after.
class ThresholdForBenchmark {
public:
    ThresholdForBenchmark(bool below_size, std::uint64_t count) : previous_(get_nontemporal_threshold())
    {
        if (below_size) set_nontemporal_threshold(count / 2);
    }
    ~ThresholdForBenchmark() { set_nontemporal_threshold(previous_); }
    ThresholdForBenchmark(const ThresholdForBenchmark &) = delete;
    ThresholdForBenchmark &operator=(const ThresholdForBenchmark &) = delete;

private:
    std::uint64_t previous_;
};

struct Rates {
    double aggregate_per_tick = 0.0;
    double aggregate_per_second = 0.0;
    double slowest_per_tick = std::numeric_limits<double>::infinity();
};

// Each thread's rate over its own time; the aggregate is their sum, the
// machine's bandwidth while all copy at once.
Rates thread_rates(const std::vector<ThreadCopyTiming> &timings, double bytes_per_thread)
{
    Rates rates;
    for (const ThreadCopyTiming &timing : timings) {
        const double per_tick = bytes_per_thread / static_cast<double>(std::max<std::uint64_t>(timing.ticks, 1));
        rates.aggregate_per_tick += per_tick;
        rates.aggregate_per_second += timing.seconds > 0.0 ? bytes_per_thread / timing.seconds : 0.0;
        rates.slowest_per_tick = std::min(rates.slowest_per_tick, per_tick);
    }
    return rates;
}

std::string failed_threads(const std::vector<bool> &holds)
{
    std::string failed;
    for (std::size_t member = 0; member < holds.size(); ++member) {
        if (!holds[member]) failed += (failed.empty() ? "" : ",") + std::to_string(member);
    }
    return failed;
}

// How this fits the harness's iteration model. The harness times the
// benchmark's own thread (by its CPU time) and grows the iteration count
// until that time is long enough. That thread is member 0 of the team: in
// the loop's first pass every member makes all `max_iterations` copies, the
// members starting together at a barrier; the later passes are empty. So the
// harness's timer covers member 0's own copies (waiting for slower members
// sleeps and uses no CPU time), its iteration count is the number of copies
// each thread made, its CPU column is member 0's time per copy and its Time
// column the wall time per round of copies. The counters come from each
// thread's own readings of the time-stamp counter and the steady clock
// around its own copies.
void time_thread_copies(benchmark::State &state, const ThreadedRoutine &threaded, std::uint64_t count,
                        unsigned threads)
{
    const CopyRoutine &routine = threaded.routine;
    ThreadedCopy &team = team_for(threads, block_room(count));
    const ThresholdForBenchmark threshold(threaded.nontemporal_forced, count);
    team.clear_destinations(count);

    const std::uint64_t copies = static_cast<std::uint64_t>(state.max_iterations);
    std::vector<ThreadCopyTiming> timings;
    for (auto _ : state) {
        if (timings.empty()) timings = team.copy_together(routine.copy, count, copies);
    }

    const std::string failed =
        failed_threads(team.destinations_hold_sources(std::min(count, routine.bytes_moved(count))));
    if (!failed.empty()) {
        state.SkipWithError(("the destination does not hold the source after the copies, thread " + failed).c_str());
        return;
    }
    const Rates rates = thread_rates(timings, static_cast<double>(count) * static_cast<double>(copies));
    state.counters["bytes_per_tick"] = rates.aggregate_per_tick;
    state.counters["bytes_per_second"] = rates.aggregate_per_second;
    state.counters["slowest_thread_bytes_per_tick"] = rates.slowest_per_tick;
    const std::string unpinned = team.pinning_failures();
    state.SetLabel(unpinned.empty() ? routine.label : routine.label + "; not pinned: " + unpinned);
}

std::string processor_list(const std::vector<int> &processors)
{
    std::string list;
    for (const int processor : processors) list += (list.empty() ? "" : ",") + std::to_string(processor);
    return list;
}

// Pins one thread to every processor once, before anything is timed, so the
// context can say whether the family's threads are pinned and, if not, why.
std::string pinning_probe(const std::vector<int> &processors)
{
    ThreadTeam team(processors);
    std::vector<int> seen(processors.size());
    team.run_on_each([&](unsigned member) { seen[member] = current_processor(); });
    const std::string failures = team.pinning_failures();
    if (!failures.empty()) return "not pinned: " + failures;
    for (std::size_t member = 0; member < processors.size(); ++member) {
        if (seen[member] != processors[member]) {
            return "not pinned: a thread pinned to processor " + std::to_string(processors[member]) + " ran on " +
                   std::to_string(seen[member]);
        }
    }
    return "each thread pinned to its own processor, thread i to the i-th of threads_processors";
}

} // namespace

void register_thread_copies(const std::vector<CopyRoutine> &routines)
{
    family_processors = allowed_processors();
    benchmark::AddCustomContext("threads_processors", processor_list(family_processors));
    benchmark::AddCustomContext("threads_pinning", pinning_probe(family_processors));
    const std::vector<ThreadedRoutine> chosen = threaded_routines(routines);
    for (std::uint64_t size = smallest_size; size <= largest_size; size *= 2) {
        for (const unsigned threads : thread_counts_up_to(static_cast<unsigned>(family_processors.size()))) {
            for (const ThreadedRoutine &threaded : chosen) {
                benchmark::RegisterBenchmark(threaded.routine.name.c_str(), time_thread_copies, threaded, size,
                                             threads)
                    ->Args({static_cast<std::int64_t>(size), static_cast<std::int64_t>(threads)})
                    ->ArgNames({"size", "threads"});
            }
        }
    }
}

void release_thread_copies()
{
    kept_team.reset();
}
