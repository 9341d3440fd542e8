// The non-temporal threshold set for one scope and put back after it, so that
// a test that moves it leaves the library as it found it.
#pragma once

#include <cstdint>

#include "copylib/copylib.h"

class ScopedThreshold {
public:
    // 0 stands for the default.
    explicit ScopedThreshold(std::uint64_t threshold)
        : previous_(get_nontemporal_threshold()), in_force_(set_nontemporal_threshold(threshold))
    {
    }
    ~ScopedThreshold() { set_nontemporal_threshold(previous_); }
    ScopedThreshold(const ScopedThreshold &) = delete;
    ScopedThreshold &operator=(const ScopedThreshold &) = delete;

    std::uint64_t in_force() const { return in_force_; }

private:
    std::uint64_t previous_;
    std::uint64_t in_force_;
};
