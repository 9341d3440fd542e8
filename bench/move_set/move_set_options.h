// The suite's own options for the move and fill families:
//   --move_distribution=PATH  (repeatable) a move-size distribution besides the shipped ones
//   --set_distribution=PATH   (repeatable) a fill-size distribution besides the shipped ones
#pragma once

#include <string>
#include <vector>

struct MoveSetOptions {
    std::vector<std::string> move_distribution_paths;
    std::vector<std::string> set_distribution_paths;
};

// Takes the options out of argv, leaving the rest in order.
MoveSetOptions take_move_set_options(int &argc, char **argv);

// Their lines in --help.
extern const char *const move_set_options_help;
