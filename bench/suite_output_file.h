// The suite's results file (--benchmark_out=PATH), written whole at the end:
// the run writes a new file beside PATH, renamed over it once the run is
// over. An earlier PATH stays as it was until then, whatever ends the run
// early (a refused option, a failed allocation, an interrupt: SIGINT,
// SIGTERM and SIGHUP remove the new file before they end the run), and a
// link at PATH in a folder others may write is replaced, not followed
// (files/replace_file.h).
#pragma once

#include <string>

// After benchmark::Initialize: points the run at the file beside PATH. False,
// with `why` set, when that file cannot be made.
bool write_results_beside_target(std::string &why);

// After the run: puts the file in place. A run that wrote nothing there
// (no benchmark matched the filter) leaves PATH as it was. False, with `why`
// set, when the file could not be put in place.
bool put_results_in_place(std::string &why);
