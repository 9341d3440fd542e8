/*
 * Spells a size with the largest binary suffix that divides it exactly: 2048 gives 2K, 1536 stays
 * 1536.
 */
#include "tools/tune/size_text.h"

std::string size_text(std::uint64_t size)
{
    // Zero is divisible by every unit and would otherwise come out as 0G.
    if (size == 0) return "0";
    for (const auto &[shift, suffix] : {std::pair{30, "G"}, std::pair{20, "M"}, std::pair{10, "K"}}) {
        if (size % (std::uint64_t{1} << shift) == 0) return std::to_string(size >> shift) + suffix;
    }
    return std::to_string(size);
}
