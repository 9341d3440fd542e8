// Memory for copy tests: whole read-write pages with an inaccessible page on
// each side, so that a read or write one byte beyond either end faults at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class GuardedRegion {
public:
    // At least `size` usable bytes, rounded up to whole pages.
    explicit GuardedRegion(std::size_t size);
    ~GuardedRegion();
    GuardedRegion(const GuardedRegion &) = delete;
    GuardedRegion &operator=(const GuardedRegion &) = delete;

    unsigned char *begin() const { return usable_; }
    unsigned char *end() const { return usable_ + size_; }
    std::size_t size() const { return size_; }

private:
    unsigned char *mapping_ = nullptr;
    std::size_t mapping_size_ = 0;
    unsigned char *usable_ = nullptr;
    std::size_t size_ = 0;
};

std::size_t page_size();

// A byte pattern that does not repeat with any short period (a shifted or
// repeated copy of it never matches), distinct for each seed.
void fill_pattern(std::span<unsigned char> bytes, std::uint32_t seed);
