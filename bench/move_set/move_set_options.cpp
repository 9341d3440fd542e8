/*
 * Collects the paths of extra move and fill distributions from the command line, handing
 * take_arguments a callback that claims the arguments it knows.
 */
#include "bench/move_set/move_set_options.h"

#include <string_view>

#include "bench/workloads/workload_options.h"

namespace {

constexpr std::string_view move_distribution_option = "--move_distribution=";
constexpr std::string_view set_distribution_option = "--set_distribution=";

} // namespace

const char *const move_set_options_help =
    "  --move_distribution=PATH    replay another move-size distribution besides the shipped ones (repeatable)\n"
    "  --set_distribution=PATH     replay another fill-size distribution besides the shipped ones (repeatable)\n";

MoveSetOptions take_move_set_options(int &argc, char **argv)
{
    MoveSetOptions options;
    take_arguments(argc, argv, [&options](std::string_view argument) {
        // Each prefix is tied to the list it fills, so one loop body serves both options; repeated
        // options append in command-line order.
        for (auto [option, paths] : {std::pair{move_distribution_option, &options.move_distribution_paths},
                                     std::pair{set_distribution_option, &options.set_distribution_paths}}) {
            // The prefix includes the equals sign, so the bare option name is not claimed.
            if (argument.starts_with(option)) {
                paths->emplace_back(argument.substr(option.size()));
                return true;
            }
        }
        return false;
    });
    return options;
}
