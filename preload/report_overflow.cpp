/*
 * Writes one fixed line straight to standard error, then aborts, so it never returns.
 */
#include <cstdlib>
#include <unistd.h>

#include "preload/interposed_call.h"

void report_overflow()
{
    static constexpr char message[] = "*** buffer overflow detected ***: terminated\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    std::abort();
}
