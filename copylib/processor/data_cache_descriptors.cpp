// The CPUID leaf-2 descriptor bytes that name a data or unified cache.
#include "copylib/processor/data_cache_info.h"

namespace {

// Fields are descriptor, level, mantissa and shift: {0x3A, 2, 3, 16} is a level-2 cache of 3 << 16
// = 196608 bytes, 192 KiB. A new entry needs cache_descriptor_count raised with it, since surplus
// initialisers do not compile.
constexpr std::array<CacheDescriptor, cache_descriptor_count> descriptor_table{{
    {0x0A, 1, 1, 13}, {0x0C, 1, 1, 14}, {0x0D, 1, 1, 14}, {0x21, 2, 1, 18}, {0x22, 3, 1, 19},
    {0x23, 3, 1, 20}, {0x25, 3, 1, 21}, {0x29, 3, 1, 22}, {0x2C, 1, 1, 15}, {0x39, 2, 1, 17},
    {0x3A, 2, 3, 16}, {0x3B, 2, 1, 17}, {0x3C, 2, 1, 18}, {0x3D, 2, 3, 17}, {0x3E, 2, 1, 19},
    {0x41, 2, 1, 17}, {0x42, 2, 1, 18}, {0x43, 2, 1, 19}, {0x44, 2, 1, 20}, {0x45, 2, 1, 21},
    {0x46, 3, 1, 22}, {0x47, 3, 1, 23}, {0x48, 2, 3, 20}, {0x49, 2, 1, 22}, {0x4A, 3, 3, 21},
    {0x4B, 3, 1, 23}, {0x4C, 3, 3, 22}, {0x4D, 3, 1, 24}, {0x4E, 2, 3, 21}, {0x60, 1, 1, 14},
    {0x66, 1, 1, 13}, {0x67, 1, 1, 14}, {0x68, 1, 1, 15}, {0x78, 2, 1, 20}, {0x79, 2, 1, 17},
    {0x7A, 2, 1, 18}, {0x7B, 2, 1, 19}, {0x7C, 2, 1, 20}, {0x7D, 2, 1, 21}, {0x7F, 2, 1, 19},
    {0x82, 2, 1, 18}, {0x83, 2, 1, 19}, {0x84, 2, 1, 20}, {0x85, 2, 1, 21}, {0x86, 2, 1, 19},
    {0x87, 2, 1, 20}, {0xD0, 3, 1, 19}, {0xD1, 3, 1, 20}, {0xD2, 3, 1, 21}, {0xD6, 3, 1, 20},
    {0xD7, 3, 1, 21}, {0xD8, 3, 1, 22}, {0xDC, 3, 3, 19}, {0xDD, 3, 3, 20}, {0xDE, 3, 3, 21},
    {0xE2, 3, 1, 21}, {0xE3, 3, 1, 22}, {0xE4, 3, 1, 23}, {0xEA, 3, 3, 22}, {0xEB, 3, 9, 21},
    {0xEC, 3, 3, 23},
}};

// A byte can then match at most one entry, and 0x00 (the cleared iteration
// count) and 0xFF (no leaf-2 information) match none.
constexpr bool strictly_ascending_without_00_or_ff(const std::array<CacheDescriptor, cache_descriptor_count> &table)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        // A count larger than the list leaves zero-filled entries at the end, and their descriptor
        // 0x00 fails here.
        if (table[i].descriptor == 0x00 || table[i].descriptor == 0xFF) return false;
        if (i > 0 && table[i - 1].descriptor >= table[i].descriptor) return false;
        // set_cache_level_size indexes level_size with level - 1, so level 0 would wrap to an
        // index far outside the four slots.
        if (table[i].level < 1 || table[i].level > 3) return false;
    }
    return true;
}
static_assert(strictly_ascending_without_00_or_ff(descriptor_table));

} // namespace

// Initialised from a constant expression, so the table is filled before any dynamic initialiser
// can run detect_cache_leaf2.
const std::array<CacheDescriptor, cache_descriptor_count> DataCacheInfo::descriptors = descriptor_table;
