// The members of the one-level JSON object the tools print, one per line
// ("key": value), for tests that read them.
#pragma once

#include <map>
#include <string>
#include <vector>

// Each member's value as written (strings keep their quotes); `order`
// receives the keys in the order printed.
std::map<std::string, std::string> json_members(const std::string &text, std::vector<std::string> &order);
