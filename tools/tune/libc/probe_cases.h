// What one probe process times: the C library's function at a size, on the
// same two blocks at a placement of the destination past the source's page
// offset, or walked through blocks beyond the caches. Spelled on the probe's
// command line as FUNCTION:SIZE:PLACEMENT, PLACEMENT a byte count or "walk";
// the probe answers one line a case, "FUNCTION SIZE PLACEMENT TICKS".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class LibcFunction { memcpy, memmove, memset };

const char *libc_function_name(LibcFunction function);

inline constexpr std::uint64_t walked = ~std::uint64_t{0};

struct ProbeCase {
    LibcFunction function;
    std::uint64_t size;
    std::uint64_t placement; // bytes past the source's page offset; `walked` for a walk

    bool operator==(const ProbeCase &) const = default;
};

std::string probe_case_text(const ProbeCase &probe_case);
std::optional<ProbeCase> parse_probe_case(const std::string &text);

// "walk" or the placement's bytes.
std::string placement_text(std::uint64_t placement);

// The probe's answer for `cases`, in their order: ticks per call, 0 where
// a line is missing or does not match its case.
std::vector<double> parse_probe_output(const std::string &text, const std::vector<ProbeCase> &cases);
