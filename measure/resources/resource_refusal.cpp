/*
 * Puts refused sizes and failures into words, and ends the process with such a line.
 * end_on_resource_refusal stores the name and installs the terminate handler; when an exception
 * goes uncaught, the handler hands it to resource_failure_line, which rethrows it to choose the
 * text by type.
 */
#include "measure/resources/resource_refusal.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <system_error>

namespace {

// Holds the caller's pointer, not a copy, so the string must stay valid until the process ends.
const char *program_name = "";

std::string bytes_text(std::uint64_t bytes)
{
    constexpr const char *units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    std::string text = std::to_string(bytes) + " bytes";
    int unit = -1;
    double value = static_cast<double>(bytes);
    // 1536 becomes 1.5 KiB; below 1024 no unit is added, and the bound on unit keeps the index
    // inside the table.
    while (value >= 1024 && unit + 1 < 6) {
        value /= 1024;
        ++unit;
    }
    if (unit >= 0) {
        char scaled[32];
        std::snprintf(scaled, sizeof scaled, " (%.3g %s)", value, units[unit]);
        text += scaled;
    }
    return text;
}

[[noreturn]] void end_with_line()
{
    const std::string line = resource_failure_line(program_name, std::current_exception());
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::exit(1);
}

} // namespace

std::string memory_refusal_line(std::uint64_t bytes, const std::string &what)
{
    return "cannot allocate " + bytes_text(bytes) + " for " + what;
}

std::string resource_failure_line(const char *program, std::exception_ptr failure)
{
    const std::string prefix = std::string(program) + ": ";
    if (!failure) return prefix + "ended on an unknown failure";
    try {
        // Derived types are caught before their bases: with std::bad_alloc first, a MemoryRefused
        // would lose its own text.
        std::rethrow_exception(failure);
    } catch (const MemoryRefused &refused) {
        return prefix + refused.what();
    } catch (const ThreadRefused &refused) {
        return prefix + refused.what();
    } catch (const std::bad_alloc &) {
        return prefix + "out of memory";
    } catch (const std::system_error &error) {
        return prefix + "cannot start a thread or take a lock: " + error.code().message();
    } catch (const std::exception &error) {
        return prefix + error.what();
    } catch (...) {
        return prefix + "ended on an unknown failure";
    }
}

void end_on_resource_refusal(const char *program)
{
    program_name = program;
    std::set_terminate(end_with_line);
}
