// Whether this process records its copy sizes, and where to: read from the
// environment once, on the first copy or at load, whichever comes first.
#pragma once

#include <atomic>

enum class RecordState : unsigned char { undecided, deciding, off, on };

extern std::atomic<RecordState> record_state;

// Reads COPYLIB_RECORD and COPYLIB_RECORD_SUMMARY. Calls no copy routine, so
// it is safe on the copy path itself.
bool decide_recording();

// The copy path's question: one load and one branch once decided.
inline bool recording_enabled()
{
    const RecordState state = record_state.load(std::memory_order_acquire);
    if (state == RecordState::on) return true;
    if (state == RecordState::off) return false;
    return decide_recording();
}

// COPYLIB_RECORD as it was when recording was decided ("" when unset), a
// relative one joined to the working directory of then, and whether it
// fitted the buffer that keeps it.
const char *record_path_template();
bool record_path_truncated();

// COPYLIB_RECORD_SUMMARY=1.
bool summary_wanted();
