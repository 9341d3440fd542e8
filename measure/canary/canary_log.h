// What a canary's samples say: how far the machine's speed moved between
// them. Arithmetic only, so that the rules can be tried on samples fed by
// hand.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One reading of the canary: bytes per tick of its two fixed copies, and how
// much of the processor the reading thread had since the previous reading
// (a timing of a millisecond rarely meets a time slice given to another
// process; a second of benchmarks does).
struct CanarySample {
    double cache;      // a copy that stays in the first-level cache
    double memory;     // copies that walk a region far larger than the caches
    double share = 1;  // of the time the thread was runnable, the part it ran
};

// How far each kind moved: the slowest sample's ticks over the fastest's,
// minus one (0.48: the slowest took 48% longer). 0 with fewer than two
// samples.
struct CanarySpread {
    double cache = 0;
    double memory = 0;
    std::size_t samples = 0;

    // The larger of the kinds a measurement depends on.
    double moved(bool depends_on_memory) const { return depends_on_memory && memory > cache ? memory : cache; }
};

// The spread of one kind's rates (bytes per tick); rates of 0 or less are
// readings that failed and are left out.
double spread_of_rates(const std::vector<double> &rates);

class CanaryLog {
public:
    void add(const CanarySample &sample) { samples_.push_back(sample); }
    const std::vector<CanarySample> &samples() const { return samples_; }

    // Where the next sample will go: bracket a stretch of work with two marks.
    std::size_t mark() const { return samples_.size(); }

    // Over samples [from, to): the whole log by default.
    CanarySpread spread(std::size_t from = 0, std::size_t to = static_cast<std::size_t>(-1)) const;

private:
    std::vector<CanarySample> samples_;
};

// "cache 1.4%, memory 3.1% over 12 samples".
std::string canary_summary(const CanarySpread &spread);

// A fraction as a percentage with one decimal: "1.4%".
std::string percent_text(double fraction);
