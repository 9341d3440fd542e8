// The options copy_suite and small_copy_experiment take besides the harness's:
// listed by --help above the harness's own list, which the harness prints
// before it exits.
#pragma once

// With --help among the arguments, prints the program's own options to
// standard output, with `more_options` (lines of the same form) after the
// copy families' ones; otherwise nothing.
void print_own_options_if_help_asked(int argc, char **argv, const char *program, const char *more_options = "");
