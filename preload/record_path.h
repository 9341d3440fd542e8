// The record's file name: COPYLIB_RECORD with every "%p" replaced by the
// process id, so that each process of a program tree writes its own file.
#pragma once

#include <cstddef>
#include <sys/types.h>

// False when the result (and its terminating zero) does not fit `size`.
bool expand_record_path(const char *path_template, pid_t pid, char *result, std::size_t size);
