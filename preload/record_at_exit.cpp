// Starts and finishes a recording: decides at load whether to record, gives
// a forked child its own counts, and writes the record when the process
// exits normally (exit or a return from main; not _exit, a fatal signal or
// exec, which run no destructors).
#include <cstdio>
#include <cstring>
#include <iterator>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include "preload/copy_size_counters.h"
#include "preload/record_files.h"
#include "preload/record_path.h"
#include "preload/record_settings.h"
#include "preload/record_summary.h"

namespace {

// Static: half a megabyte, too much for the stack of whatever thread exits.
constinit CopySizeCounts counts_at_exit = {};

// Some programs close standard error before they exit; the messages go to a
// copy taken at load, kept out of the way of low descriptor numbers and
// closed on exec.
constinit int report_descriptor = STDERR_FILENO;
constexpr int lowest_report_descriptor = 100;

void keep_standard_error()
{
    const int copy = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, lowest_report_descriptor);
    if (copy >= 0) report_descriptor = copy;
}

void report(const char *line)
{
    const std::size_t length = std::strlen(line);
    [[maybe_unused]] const ssize_t written = write(report_descriptor, line, length);
}

void report_problem(const char *problem)
{
    char line[PATH_MAX + 256];
    std::snprintf(line, sizeof line, "copylib_preload: %s; no record written\n", problem);
    report(line);
}

// Each family's files: COPYLIB_RECORD with the family's suffix. Stops at the
// first that cannot be written.
bool write_record(CallFamily family)
{
    char path[PATH_MAX];
    if (record_path_truncated() || !expand_record_path(record_path_template(), getpid(), path, sizeof path)) {
        report_problem("COPYLIB_RECORD (joined to the starting directory when relative) is longer than a path can be");
        return false;
    }
    char family_path[PATH_MAX + 16];
    std::snprintf(family_path, sizeof family_path, "%s%s", path, record_suffix(family));
    char error[PATH_MAX + 128];
    if (write_record_files(counts_at_exit, family_path, error, sizeof error)) return true;
    report_problem(error);
    return false;
}

__attribute__((constructor)) void start_recording()
{
    if (!recording_enabled()) return;
    keep_standard_error();
    pthread_atfork(nullptr, nullptr, clear_counts);
}

__attribute__((destructor)) void finish_recording()
{
    if (!recording_enabled()) return;
    bool writing = record_path_template()[0] != '\0';
    RecordSummary summaries[std::size(call_families)];
    // One family at a time through the one static copy of the counts.
    for (const CallFamily family : call_families) {
        take_counts(family, counts_at_exit);
        if (writing) writing = write_record(family);
        summaries[static_cast<unsigned>(family)] = summarize(counts_at_exit);
    }
    if (summary_wanted()) {
        char line[640];
        format_summary(summaries, line, sizeof line);
        report(line);
    }
}

} // namespace
