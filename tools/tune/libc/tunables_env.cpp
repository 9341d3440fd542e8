/*
 * Takes a GLIBC_TUNABLES value apart, puts the tool's settings into it, checks a setting against
 * the listed range and quotes the result for a shell. Merging relies on the split to give each
 * entry's name for comparison and its untouched text for copying. The range check is separate:
 * merging does not call it, so a caller has to ask first.
 */
#include "tools/tune/libc/tunables_env.h"

#include <algorithm>

std::vector<TunableEntry> split_tunables_value(const std::string &value)
{
    std::vector<TunableEntry> entries;
    std::size_t start = 0;
    // After the last entry start is size + 1, which ends the loop before substr could be given a
    // position past the end.
    while (start <= value.size()) {
        std::size_t end = value.find(':', start);
        if (end == std::string::npos) end = value.size();
        const std::string text = value.substr(start, end - start);
        // Empty pieces, as in "a=1::b=2", are dropped. Without '=' find gives npos and substr
        // returns the whole entry as the name.
        if (!text.empty()) entries.push_back({text.substr(0, text.find('=')), text});
        start = end + 1;
    }
    return entries;
}

std::string merge_tunables(const std::string &baseline, const std::vector<TunableSetting> &settings)
{
    std::string merged;
    const auto append = [&merged](const std::string &entry) {
        if (!merged.empty()) merged += ':';
        merged += entry;
    };
    for (const TunableEntry &entry : split_tunables_value(baseline)) {
        const bool replaced = std::any_of(settings.begin(), settings.end(),
                                          [&](const TunableSetting &setting) { return setting.name == entry.name; });
        if (!replaced) append(entry.text);
    }
    // Settings go last: "a=1:b=2" with a set to 5 becomes "b=2:a=5".
    for (const TunableSetting &setting : settings) append(setting.name + "=" + std::to_string(setting.value));
    return merged;
}

std::string refusal_of(const std::vector<Tunable> &tunables, const TunableSetting &setting)
{
    const Tunable *tunable = find_tunable(tunables, setting.name);
    if (tunable == nullptr) return setting.name + " is not listed by this C library";
    if (setting.value < tunable->minimum || setting.value > tunable->maximum)
        return setting.name + "=" + std::to_string(setting.value) + " is outside its range " +
               std::to_string(tunable->minimum) + ".." + std::to_string(tunable->maximum) +
               ": the library would drop it";
    return "";
}

std::string export_line(const std::string &value)
{
    std::string quoted = "'";
    // A quote closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    for (const char c : value) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return "export GLIBC_TUNABLES=" + quoted + "'";
}
