// The stubs of route_entry_stubs.S: copy_medium_avx512 behind one more
// instruction or two. Each copies exactly; each needs AVX-512F.
#pragma once

#include <cstdint>

extern "C" {
void *route_after_jump(void *destination, const void *source, std::uint64_t count);
void *route_after_loaded_test(void *destination, const void *source, std::uint64_t count);
void *route_after_short_path_tests(void *destination, const void *source, std::uint64_t count);
}
