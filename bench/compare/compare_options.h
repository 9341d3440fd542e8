// The suite's own option for the compare family:
//   --compare_distribution=PATH  (repeatable) a compare-size distribution
//                                besides the shipped ones, replayed by both
//                                fast_compare and fast_differ
#pragma once

#include <string>
#include <vector>

struct CompareOptions {
    std::vector<std::string> distribution_paths;
};

// Takes the option out of argv, leaving the rest in order.
CompareOptions take_compare_options(int &argc, char **argv);

// Its line in --help.
extern const char *const compare_options_help;
