#pragma once
// What the outputs say of the model life table set of a run, and why an estimate outside its
// table has no q(1), 4q1 or q(5).
#include <string>

#include "engine/estimate.h"
#include "engine/estimation.h"
#include "engine/sampling_error.h"
#include "engine/table_set.h"

namespace zelk::analysis {

// "q(1) is below the lowest mortality of the SOUTH table (level 25, q(1) 0.02486)"; with the
// extended set "... of the SOUTH table of the extended set (e0 100, q(1) 0.00446)". Empty for
// an estimate in its table.
std::string outside_table_message(int family, int group, const AgeGroupEstimate& estimate,
                                  TableSet set);

// Which ends of an estimate's interval lie outside its table, where the estimate's own
// message does not already say so: "the lower end of its 95% interval, q(1) 0.01873, is
// below the lowest mortality of the SOUTH table (level 25, q(1) 0.02486)", the ends joined
// by "; ". Empty when there is nothing to add.
std::string interval_ends_message(int family, int group, const AgeGroupEstimate& estimate,
                                  const EstimateError& error, double confidence, TableSet set);

// The set and where its tables end, for a chart's note or a page's lead:
// "the 1983 set (Coale-Demeny levels 1 to 25, Tessaravendill e0 35 to 75)" or "the extended
// set (e0 20 to 100)".
std::string table_set_text(TableSet set, double first_e0, double last_e0);
std::string table_set_text(const TableSetDescription& description);

}  // namespace zelk::analysis
