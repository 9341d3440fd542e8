#include "preload/record_settings.h"

#include <cstdlib>
#include <limits.h>
#include <unistd.h>

constinit std::atomic<RecordState> record_state{RecordState::undecided};

namespace {

// Kept by value: the program may change its environment before it exits.
constinit char path_template[PATH_MAX] = {};
constinit bool path_truncated = false;
constinit bool summary = false;

// Byte loops, not library calls: this runs inside memcpy. A relative path
// is taken against the directory the program started in: it may move
// elsewhere before it exits.
bool keep_path(const char *value)
{
    std::size_t used = 0;
    if (value[0] != '/') {
        if (getcwd(path_template, sizeof path_template) == nullptr) return false;
        while (path_template[used] != '\0') ++used;
        if (used == 0 || path_template[used - 1] != '/') {
            if (used + 1 >= sizeof path_template) return false;
            path_template[used++] = '/';
        }
    }
    for (std::size_t i = 0; value[i] != '\0'; ++i) {
        if (used + 1 >= sizeof path_template) {
            path_template[used] = '\0';
            return false;
        }
        path_template[used++] = value[i];
    }
    path_template[used] = '\0';
    return true;
}

bool is_one(const char *value) { return value != nullptr && value[0] == '1' && value[1] == '\0'; }

} // namespace

bool decide_recording()
{
    // Before the C library has set up the environment there is nothing to
    // read yet: this call is not counted and a later one decides.
    if (environ == nullptr) return false;
    RecordState expected = RecordState::undecided;
    // Threads racing on the very first copy: one decides, the others go
    // uncounted rather than wait (waiting could deadlock a signal handler
    // that copies while its own thread is deciding).
    if (!record_state.compare_exchange_strong(expected, RecordState::deciding, std::memory_order_acquire)) {
        return expected == RecordState::on;
    }
    const char *path = std::getenv("COPYLIB_RECORD");
    summary = is_one(std::getenv("COPYLIB_RECORD_SUMMARY"));
    const bool has_path = path != nullptr && path[0] != '\0';
    if (has_path) path_truncated = !keep_path(path);
    const bool on = has_path || summary;
    record_state.store(on ? RecordState::on : RecordState::off, std::memory_order_release);
    return on;
}

const char *record_path_template() { return path_template; }
bool record_path_truncated() { return path_truncated; }
bool summary_wanted() { return summary; }
