// The recorder's file name (COPYLIB_RECORD) against a plain expansion: every
// "%p", read from left to right, becomes the process id, and the name with
// its terminating zero fits the buffer or the call says it does not. The
// buffer ends at a guard page, so a write past its size faults.
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_targets.h"
#include "preload/record_path.h"
#include "tests/support/guarded_region.h"

namespace {

constexpr std::size_t largest_buffer = 4096;

std::string expected_path(const std::string &path_template, pid_t pid)
{
    std::string path;
    for (std::size_t i = 0; i < path_template.size(); ++i) {
        if (path_template.compare(i, 2, "%p") == 0) {
            path += std::to_string(pid);
            ++i;
        } else {
            path += path_template[i];
        }
    }
    return path;
}

} // namespace

int fuzz_record_path(const std::uint8_t *data, std::size_t size)
{
    static GuardedRegion region(largest_buffer);
    FuzzInput input(data, size);
    const auto pid = static_cast<pid_t>(input.number<std::uint32_t>());
    const std::size_t buffer_size = input.below(largest_buffer + 1);
    const std::string path_template = input.text_piece();
    char *const buffer = reinterpret_cast<char *>(region.end()) - buffer_size;

    const bool fitted = expand_record_path(path_template.c_str(), pid, buffer, buffer_size);
    const std::string expected = expected_path(path_template, pid);
    const bool fits = expected.size() < buffer_size;
    FUZZ_CHECK(fitted == fits, quoted(path_template), " with pid ", pid, " in ", buffer_size, " bytes: expanded to ",
               expected.size(), " bytes, but the call said it ", fitted ? "fits" : "does not fit");
    if (fitted) {
        FUZZ_CHECK(std::string(buffer) == expected, quoted(path_template), " with pid ", pid, " became ", quoted(buffer),
                   ", expected ", quoted(expected));
    }
    return 0;
}
