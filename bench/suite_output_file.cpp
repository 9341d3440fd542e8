#include "bench/suite_output_file.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <optional>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/replace_file.h"

namespace benchmark {
extern std::string FLAGS_benchmark_out;
} // namespace benchmark

namespace {

// Static, so that a run that ends through exit() removes its file.
std::optional<ReplacingFile> results;
std::string target;

// An interrupted run removes its file too, then ends as the signal would
// have ended it: the name is kept where a signal handler may read it.
char interrupted_file[PATH_MAX] = {};
constexpr int interrupting_signals[] = {SIGINT, SIGTERM, SIGHUP};

void remove_and_end(int signal)
{
    if (interrupted_file[0] != '\0') unlink(interrupted_file);
    std::signal(signal, SIG_DFL);
    raise(signal);
}

void remove_on_interrupt(const char *path)
{
    if (std::strlen(path) >= sizeof interrupted_file) return;
    std::strcpy(interrupted_file, path);
    for (const int signal : interrupting_signals) {
        struct sigaction action {};
        action.sa_handler = remove_and_end;
        sigemptyset(&action.sa_mask);
        struct sigaction before {};
        // A signal the caller chose to ignore stays ignored.
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

void forget_interrupt() { interrupted_file[0] = '\0'; }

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
    if (benchmark::FLAGS_benchmark_out != target) remove_on_interrupt(results->temporary_path());
    return true;
}

bool put_results_in_place(std::string &why)
{
    if (!results) return true;
    forget_interrupt();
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
