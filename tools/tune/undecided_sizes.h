// Sizes left undecided after their budget. One whose nearest decided sizes
// on either side (or its one decided neighbour at an end of the sweep) agree
// takes their answer when its own interval shows that answer costs at most
// the minimum effect there: it sits inside a range, not at a bound. Any other
// is a blocker of a part of the plan when settling its interval one way it
// still allows (a lead of either strategy, or a tie on either side of 1)
// would change that part: the threshold is then left out, and each range
// cut short of the blockers inside it (tune_recommendation.h). So a run on a
// busy machine still recommends what its decided sizes settle, and never
// applies a strategy where an undecided size could take it away.
#pragma once

#include <string>
#include <vector>

#include "tools/tune/plan_from_leads.h"

struct UndecidedSize {
    const char *sweep; // "non-temporal / ordinary, 1 thread"
    SizeVerdict verdict;
};

struct UndecidedBlockers {
    std::vector<UndecidedSize> threshold;
    std::vector<UndecidedSize> string_move;
    std::vector<UndecidedSize> medium;
};

// Every size of every sweep whose interval did not decide.
std::vector<UndecidedSize> undecided_sizes(const TuneVerdicts &verdicts);

// The verdicts with every undecided size that its decided neighbours settle
// given their answer (its call stays undecided, for the tables): the answer
// of a neighbour on either side that its interval shows costs at most the
// minimum effect there.
TuneVerdicts settled_by_neighbours(const TuneVerdicts &verdicts);

// Of the sizes still undecided in `settled`, those that could change each part.
UndecidedBlockers undecided_blockers(const TuneSchedule &plan, const TuneVerdicts &settled);

// "1G non-temporal / ordinary, 1 thread: 0.99 [0.96, 1.03] after 14 trials;
// ...": the sizes and their intervals, for the note.
std::string undecided_text(const std::vector<UndecidedSize> &sizes);
