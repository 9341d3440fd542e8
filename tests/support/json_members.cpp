/*
 * Takes JSON laid out one member per line and splits each line by text search, so nesting is
 * ignored and values stay raw, quotes included.
 */
#include "tests/support/json_members.h"

#include "tests/support/run_program.h"

std::map<std::string, std::string> json_members(const std::string &text, std::vector<std::string> &order)
{
    std::map<std::string, std::string> members;
    for (const std::string &line : output_lines(text)) {
        const std::size_t open = line.find('"');
        const std::size_t close = line.find("\": ");
        if (open == std::string::npos || close == std::string::npos) continue;
        // For `"a": 1,` close is 2, so the value starts at 5.
        std::string value = line.substr(close + 3);
        if (!value.empty() && value.back() == ',') value.pop_back();
        order.push_back(line.substr(open + 1, close - open - 1));
        // A repeated name keeps its last value here but appears twice in order.
        members[order.back()] = value;
    }
    return members;
}
