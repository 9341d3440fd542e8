/*
 * Builds the file name byte by byte in the caller's buffer, putting the decimal process id for
 * each "%p"; any other '%' is kept.
 */
#include "preload/record_path.h"

#include <cstdio>

bool expand_record_path(const char *path_template, pid_t pid, char *result, std::size_t size)
{
    char pid_text[24];
    const int pid_length = std::snprintf(pid_text, sizeof pid_text, "%d", static_cast<int>(pid));
    std::size_t used = 0;
    const auto append = [&](const char *text, std::size_t length) {
        for (std::size_t i = 0; i < length; ++i) {
            // Keeps one byte back for the zero: size 8 takes seven characters.
            if (used + 1 >= size) return false;
            result[used++] = text[i];
        }
        return true;
    };
    for (const char *p = path_template; *p != '\0'; ++p) {
        const bool is_pid = p[0] == '%' && p[1] == 'p';
        if (!(is_pid ? append(pid_text, static_cast<std::size_t>(pid_length)) : append(p, 1))) return false;
        if (is_pid) ++p;
    }
    // An empty template never reaches append, so size 0 is caught here.
    if (size == 0) return false;
    result[used] = '\0';
    return true;
}
