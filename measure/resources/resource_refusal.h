// What a measuring tool could not have: memory for its blocks, or a thread.
// Thrown where the system refuses, with a line that names what was asked
// for; a tool ends on it with that line and exit status 1 instead of an
// abort (end_on_resource_refusal).
#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <string>

// A std::bad_alloc, so that callers that catch one still do.
class MemoryRefused : public std::bad_alloc {
public:
    explicit MemoryRefused(std::string what) : what_(std::move(what)) {}
    const char *what() const noexcept override { return what_.c_str(); }

private:
    std::string what_;
};

// "cannot allocate 2147483648 bytes (2 GiB) for WHAT".
std::string memory_refusal_line(std::uint64_t bytes, const std::string &what);

// Thread creation refused (the per-user process limit, say).
class ThreadRefused : public std::exception {
public:
    explicit ThreadRefused(std::string what) : what_(std::move(what)) {}
    const char *what() const noexcept override { return what_.c_str(); }

private:
    std::string what_;
};

// The one line for an exception that escaped `program`'s run, without the
// line end: "PROGRAM: cannot allocate ..." for the refusals above, a plain
// out-of-memory or thread failure named as such, or the exception's text.
std::string resource_failure_line(const char *program, std::exception_ptr failure);

// From here on, an exception nobody caught (on any thread) ends `program`
// with its line on standard error and exit status 1, through exit(), so that
// static objects are destroyed (and temporary files removed) as at any end.
void end_on_resource_refusal(const char *program);
