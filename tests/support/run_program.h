// Runs a built program as a child process and collects what it printed.
#pragma once

#include <string>
#include <sys/resource.h>
#include <vector>

struct ProgramResult {
    std::string standard_output;
    std::string standard_error;
    int exit_status = -1; // -1 when the program did not exit normally
};

struct RunOptions {
    // Address-space limit for the child, 0 for none.
    rlim_t address_space_limit = 0;
    // When running as root: run the child as this unprivileged user and group.
    bool as_unprivileged_user = false;
};

ProgramResult run_program(const std::vector<std::string> &command, const RunOptions &options = {});

// The standard output's lines, without their line ends.
std::vector<std::string> output_lines(const std::string &text);
