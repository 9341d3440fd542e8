#include "bench/suite_output_file.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <optional>
#include <sys/stat.h>

#include "files/replace_file.h"

namespace benchmark {
extern std::string FLAGS_benchmark_out;
} // namespace benchmark

namespace {

// Static, so that a run that ends through exit() removes its file.
std::optional<ReplacingFile> results;
std::string target;

std::string failure(const char *what, int error)
{
    return std::string(what) + " " + target + ": " + std::strerror(error);
}

} // namespace

bool write_results_beside_target(std::string &why)
{
    target = benchmark::FLAGS_benchmark_out;
    if (target.empty()) return true;
    results.emplace(target.c_str(), 0666);
    if (results->temporary_path()[0] == '\0') {
        why = failure("cannot write the results file", results->commit());
        results.reset();
        return false;
    }
    benchmark::FLAGS_benchmark_out = results->temporary_path();
    return true;
}

bool put_results_in_place(std::string &why)
{
    if (!results) return true;
    struct stat status {};
    const std::string written = results->temporary_path();
    if (written != target && stat(written.c_str(), &status) == 0 && status.st_size == 0) {
        results->abandon();
        return true;
    }
    const int error = results->commit();
    if (error == 0) return true;
    why = failure("cannot put the results in place at", error);
    return false;
}
