// One command run as a child process with its own environment: what the
// C library's alternatives and the whole-program pairs need. The child
// inherits the caller's processors, so pinning the caller pins them all.
#pragma once

#include <string>
#include <vector>

struct EnvironmentChange {
    std::string name;
    std::string value;
    bool unset = false; // remove the variable instead
};

// The calling process's environment with `changes` applied, in order.
std::vector<std::string> changed_environment(const std::vector<EnvironmentChange> &changes);

struct ChildRun {
    // The exit status; -1 when it did not exit normally (a signal), 127
    // when it could not be started.
    int exit_status = -1;
    std::string standard_output; // empty unless captured
    double seconds = 0;          // wall time from start to exit
};

// Runs `command` (searched on PATH when it has no slash) with exactly
// `environment`; standard input from /dev/null; standard output captured or
// thrown away; standard error left to the caller's when `keep_errors`, else
// thrown away.
ChildRun run_child(const std::vector<std::string> &command, const std::vector<std::string> &environment,
                   bool capture_output, bool keep_errors);
