// What copylib_tune prints: the measured tables, then its findings one
// `key: value` per line, or the same findings as one JSON object.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/tune/crossover.h"
#include "tools/tune/plan_ranges.h"

// One finding, spelled for both outputs.
struct TuneFinding {
    std::string key;
    std::string text; // after "key: "; empty for a finding of the JSON form only
    std::string json; // a JSON value: number, string, null, or an object
};

TuneFinding bytes_finding(const std::string &key, std::uint64_t bytes);
// "none" and null when empty.
TuneFinding optional_bytes_finding(const std::string &key, const std::optional<std::uint64_t> &bytes);
TuneFinding text_finding(const std::string &key, const std::string &text);
// "2.5%" in the text, the fraction 0.025 in JSON.
TuneFinding fraction_finding(const std::string &key, double fraction);

struct StoreKindTable {
    std::vector<SizeVerdict> single_thread;
    std::vector<SizeVerdict> all_processors;
    unsigned processors;
};

std::string store_kind_table(const StoreKindTable &table);

// REP MOVSB against the faster store kind, beyond the caches.
std::string walked_string_move_table(const std::vector<SizeVerdict> &verdicts);

// The same blocks again and again: REP MOVSB and the medium path against
// the variant, and what the plan applies at each size.
struct HotTable {
    std::vector<SizeVerdict> string_move;
    std::vector<SizeVerdict> medium; // the sizes where the medium path was measured
    std::vector<SizeChoice> choices; // the sizes the hot sweep decides
};
std::string hot_table(const HotTable &table);

// Every table as one JSON object on one line, for charts:
// {"stores_single": [{"size": .., "ordinary": .., "nontemporal": .., "ratio": .., "margin": .., "leader": ..,
//                     "low": .., "high": .., "trials": .., "call": ..}],
//  "stores_all": [..], "string_move_walked": [{"size", "stores", "rep_movsb", "ratio", "margin", "leader", "low",
//                                              "high", "trials", "call"}],
//  "hot": [{"size", "variant", "rep_movsb", "ratio_rep_movsb", "margin_rep_movsb", "medium", "ratio_medium",
//           "margin_medium", "plan", "low_rep_movsb", "high_rep_movsb", "trials_rep_movsb", "call_rep_movsb",
//           "low_medium", "high_medium", "trials_medium", "call_medium"}]}; the medium fields are null where it
// was not measured, a bound where too few trials gave none. margin: the minimum effect.
struct TuneTables {
    StoreKindTable stores;
    std::vector<SizeVerdict> string_move_walked;
    HotTable hot;
};
std::string tables_json(const TuneTables &tables);

std::string findings_as_lines(const std::vector<TuneFinding> &findings);
std::string findings_as_json(const std::vector<TuneFinding> &findings);
