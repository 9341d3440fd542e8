/*
 * Builds an environment for a child process, runs the child and reports its status, wall time and,
 * on request, its output. The caller passes the full list of NAME=VALUE strings, which
 * changed_environment makes from the process's own. A run goes in a fixed order: spawn, close the
 * parent's write end, read to the end, then wait.
 */
#include "tools/process/child_process.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// The pointers borrow the strings' storage, so `texts` must outlive the spawn and stay unchanged;
// the null at the end is how the spawn call finds the length.
std::vector<char *> pointers_of(const std::vector<std::string> &texts)
{
    std::vector<char *> pointers;
    for (const std::string &text : texts) pointers.push_back(const_cast<char *>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

std::string read_all(int descriptor)
{
    std::string text;
    char buffer[65536];
    for (;;) {
        // Zero means that every write end is closed. An interrupted read is tried again; another
        // error ends the loop with the text so far.
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got > 0) text.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR) break;
    }
    return text;
}

int status_of(int wait_status)
{
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

} // namespace

std::vector<std::string> changed_environment(const std::vector<EnvironmentChange> &changes)
{
    std::vector<std::string> environment;
    for (char **entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    for (const EnvironmentChange &change : changes) {
        const std::string prefix = change.name + "=";
        // The prefix includes `=`, so changing PATH leaves PATH_X alone. Each earlier entry of
        // that name goes, so the last change to a name wins.
        std::erase_if(environment, [&](const std::string &entry) { return entry.starts_with(prefix); });
        if (!change.unset) environment.push_back(prefix + change.value);
    }
    return environment;
}

ChildRun run_child(const std::vector<std::string> &command, const std::vector<std::string> &environment,
                   bool capture_output, bool keep_errors)
{
    ChildRun run;
    if (command.empty()) {
        run.exit_status = 127;
        return run;
    }
    int pipe_ends[2] = {-1, -1};
    // Close-on-exec keeps both pipe ends out of the child; the duplicate made on its standard
    // output stays open.
    if (capture_output && pipe2(pipe_ends, O_CLOEXEC) != 0) {
        run.exit_status = 127;
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (capture_output) posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    else posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (!keep_errors) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char *> arguments = pointers_of(command);
    std::vector<char *> variables = pointers_of(environment);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = -1;
    const int failed = posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), variables.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this end, read_all would never see the end of the output.
    if (capture_output) close(pipe_ends[1]);
    if (failed != 0) {
        if (capture_output) close(pipe_ends[0]);
        run.exit_status = 127;
        return run;
    }
    if (capture_output) {
        // Read before waiting: a child that fills the pipe blocks until it is drained, and would
        // never exit.
        run.standard_output = read_all(pipe_ends[0]);
        close(pipe_ends[0]);
    }
    int wait_status = 0;
    while (waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.exit_status = status_of(wait_status);
    return run;
}
