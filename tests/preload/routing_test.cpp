// Which routine a call of each interposed function reaches: the routing
// fixture names the instruction that first touched the blocks (object and
// offset), the library's symbol table names the routine holding it, and
// that must be the one the library's entry point binds on this processor:
// fast_copy's for the copies, fast_move's for the moves and for memcpy
// between overlapping blocks, fast_set's for the fills. Without the library
// the same calls run in the C library.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "copylib/copylib.h"
#include "copylib/move/move_names.h"
#include "copylib/set/set_names.h"
#include "copylib/variant_names.h"
#include "tests/support/run_program.h"

namespace {

enum class Family { copy, move, set };

struct RoutingCase {
    const char *function; // the fixture's name for the call
    Family family;
};

const RoutingCase routing_cases[] = {
    {"memcpy", Family::copy},        {"mempcpy", Family::copy},       {"__memcpy_chk", Family::copy},
    {"memcpy-overlap", Family::move}, {"memmove", Family::move},       {"__memmove_chk", Family::move},
    {"memset", Family::set},         {"__memset_chk", Family::set},  {"bzero", Family::set},
};

void PrintTo(const RoutingCase &row, std::ostream *out) { *out << row.function; }

// The routine each entry point binds here, by its name in the library's
// tables: this process runs the same selection as the library, on the same
// processor.
std::string bound_routine(Family family)
{
    unsigned char destination[64];
    const unsigned char source[64] = {};
    switch (family) {
    case Family::copy: fast_copy(destination, source, sizeof destination); return copy_routine_name(get_fast_copy_target());
    case Family::move: fast_move(destination, source, sizeof destination); return move_routine_name(get_fast_move_target());
    case Family::set: fast_set(destination, 0, sizeof destination); return set_routine_name(get_fast_set_target());
    }
    return "";
}

struct Location {
    std::string object;
    std::uint64_t offset = 0;
};

Location first_access(const char *function, const char *count, bool preloaded)
{
    std::vector<std::string> command{"/usr/bin/env"};
    for (const char *variable : {"COPYLIB_STRING_MOVE", "COPYLIB_MEDIUM_COPY", "COPYLIB_NONTEMPORAL_THRESHOLD",
                                 "COPYLIB_RECORD", "COPYLIB_RECORD_SUMMARY", "LD_PRELOAD"}) {
        command.insert(command.end(), {"-u", variable});
    }
    if (preloaded) command.push_back(std::string("LD_PRELOAD=") + COPYLIB_PRELOAD_PATH);
    command.insert(command.end(), {ROUTING_FIXTURE_PATH, function, count});
    const ProgramResult result = run_program(command);
    EXPECT_EQ(result.exit_status, 0) << result.standard_output << result.standard_error;
    Location location;
    std::istringstream line(result.standard_output);
    line >> location.object >> std::hex >> location.offset;
    return location;
}

// The symbol of the library whose extent holds `offset`, from `nm -S`.
std::string symbol_at(std::uint64_t offset)
{
    const ProgramResult result = run_program({NM_PATH, "--defined-only", "-S", COPYLIB_PRELOAD_PATH});
    EXPECT_EQ(result.exit_status, 0) << result.standard_error;
    for (const std::string &line : output_lines(result.standard_output)) {
        std::istringstream fields(line);
        std::uint64_t start = 0, size = 0;
        std::string type, name;
        if (!(fields >> std::hex >> start >> size >> type >> name)) continue; // a symbol without a size
        if (offset >= start && offset - start < size) return name;
    }
    return "no symbol";
}

class PreloadRouting : public testing::TestWithParam<RoutingCase> {};

TEST_P(PreloadRouting, ReachesTheRoutineItsEntryPointBinds)
{
    for (const char *count : {"1000", "20"}) {
        SCOPED_TRACE(testing::Message() << count << " bytes");
        const Location location = first_access(GetParam().function, count, true);
        ASSERT_EQ(location.object, "libcopylib_preload.so");
        EXPECT_EQ(symbol_at(location.offset), bound_routine(GetParam().family));
    }
}

TEST_P(PreloadRouting, RunsInTheCLibraryWithoutThePreloadLibrary)
{
    const Location location = first_access(GetParam().function, "1000", false);
    EXPECT_EQ(location.object.rfind("libc.so", 0), 0u) << location.object;
}

INSTANTIATE_TEST_SUITE_P(Functions, PreloadRouting, testing::ValuesIn(routing_cases), [](const auto &info) {
    std::string name = info.param.function;
    for (char &c : name) {
        if (c == '-') c = '_';
    }
    return name;
});

} // namespace
