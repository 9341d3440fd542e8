/*
 * Forks a child whose standard output and error go into two pipes, reads both to their ends, then
 * collects the exit status. The order matters: the parent closes its write ends first, or drain
 * would never see end of file, and drains before waiting, or a child blocked on a full pipe would
 * never exit. Failures in the parent throw, while a failed user change or exec in the child
 * appears as exit status 126 or 127.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>
#include <stdexcept>

namespace {

constexpr uid_t nobody = 65534;

[[noreturn]] void exec_child(const std::vector<std::string> &command, const RunOptions &options, int out, int err)
{
    // The duplicates do not inherit close-on-exec, so they survive execv while the original pipe
    // descriptors close.
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (options.address_space_limit != 0) {
        const rlimit limit{options.address_space_limit, options.address_space_limit};
        setrlimit(RLIMIT_AS, &limit);
    }
    if (options.as_unprivileged_user && geteuid() == 0) {
        // Groups go first: once the user ID is given up, the process may no longer change them.
        if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 ||
            setresuid(nobody, nobody, nobody) != 0) {
            _exit(126);
        }
    }
    std::vector<char *> argv;
    for (const std::string &argument : command) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // execv takes argv[0] as a path and does not search PATH.
    execv(argv[0], argv.data());
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
    // otherwise run or be flushed twice.
    _exit(127);
}

// Reads both pipes to their ends without letting either fill up.
void drain(int out, int err, ProgramResult &result)
{
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string *targets[2] = {&result.standard_output, &result.standard_error};
    int open_pipes = 2;
    while (open_pipes > 0) {
        if (poll(fds, 2, -1) < 0) {
            throw std::runtime_error("poll failed");
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                targets[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                // poll ignores negative descriptors, so a finished pipe no longer wakes the loop.
                fds[i].fd = -1;
                --open_pipes;
            }
        }
    }
}

} // namespace

ProgramResult run_program(const std::vector<std::string> &command, const RunOptions &options)
{
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        exec_child(command, options, out[1], err[1]);
    }
    close(out[1]);
    close(err[1]);
    ProgramResult result;
    drain(out[0], err[0], result);
    int status = 0;
    waitpid(child, &status, 0);
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::vector<std::string> output_lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        // A last line without a newline still counts, and a final newline adds no empty line:
        // "a\n\nb\n" gives "a", "", "b".
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}
