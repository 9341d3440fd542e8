#pragma once

#include <cstdint>

// True when the processor has AVX and the operating system saves the SSE and
// AVX register state (CPUID OSXSAVE and AVX, XCR0 bits 1 and 2).
bool avx_usable();

// The streaming kernel's demands on the benchmark set-up: 32-byte aligned
// blocks (offsets 0, 32 and 64) and AVX. Returns the line that explains a
// refusal, or nullptr.
const char *check_stream_avx_setup(std::int64_t count, std::int64_t offset);
