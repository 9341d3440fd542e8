// Whether a program's standard output arrived: a full disk (`>/dev/full`), a
// closed pipe or a lost terminal fails the write, and a run whose output was
// lost has not succeeded. Header only: the Windows tools use it too.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>

// True when everything written to standard output reached it.
inline bool standard_output_written()
{
    errno = 0;
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

// 0 when standard output was written; else 1, after saying so on standard
// error as "PROGRAM: cannot write to standard output: REASON".
inline int standard_output_status(const char *program)
{
    if (standard_output_written()) return 0;
    const int error = errno;
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program,
                 error != 0 ? std::strerror(error) : "a write failed");
    return 1;
}
