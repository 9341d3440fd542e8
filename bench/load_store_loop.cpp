#include "bench/load_store_loop.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "copylib/copylib.h"

namespace {

constexpr std::uint64_t step_size = 64;

// One step of 64 bytes in vectors of Width bytes: every vector loaded before
// any is stored. The fixed-size block moves become unaligned vector moves of
// the width the calling function is compiled for, never a call.
template <std::size_t Width>
struct Step {
    typedef unsigned char Vector __attribute__((vector_size(Width)));

    template <std::size_t... Lane>
    [[gnu::always_inline]] static void move(unsigned char *destination, const unsigned char *source,
                                            std::index_sequence<Lane...>)
    {
        Vector values[sizeof...(Lane)];
        (__builtin_memcpy(&values[Lane], source + Lane * Width, Width), ...);
        (__builtin_memcpy(destination + Lane * Width, &values[Lane], Width), ...);
    }

    [[gnu::always_inline]] static void move(unsigned char *destination, const unsigned char *source)
    {
        move(destination, source, std::make_index_sequence<step_size / Width>{});
    }
};

// Inlined into each width's function, so that the vectors take the width
// that function is compiled for.
template <std::size_t Width>
[[gnu::always_inline]] inline void *copy_in_steps(void *destination, const void *source, std::uint64_t count)
{
    auto *d = static_cast<unsigned char *>(destination);
    const auto *s = static_cast<const unsigned char *>(source);
    if (count < step_size) {
        for (std::uint64_t i = 0; i < count; ++i) {
            d[i] = s[i];
        }
        return destination;
    }
    const std::uint64_t last = count - step_size;
    for (std::uint64_t done = 0; done < last; done += step_size) {
        Step<Width>::move(d + done, s + done);
    }
    Step<Width>::move(d + last, s + last);
    return destination;
}

} // namespace

extern "C" void *load_store_loop_xmm(void *destination, const void *source, uint64_t count)
{
    return copy_in_steps<16>(destination, source, count);
}

extern "C" [[gnu::target("avx")]] void *load_store_loop_ymm(void *destination, const void *source, uint64_t count)
{
    return copy_in_steps<32>(destination, source, count);
}

extern "C" [[gnu::target("avx512f")]] void *load_store_loop_zmm(void *destination, const void *source,
                                                                 uint64_t count)
{
    return copy_in_steps<64>(destination, source, count);
}

WidestLoadStoreLoop widest_load_store_loop()
{
    const std::int32_t level = instruction_set_level();
    if (level >= 15) return {"zmm", load_store_loop_zmm};
    if (level >= 11) return {"ymm", load_store_loop_ymm};
    return {"xmm", load_store_loop_xmm};
}
