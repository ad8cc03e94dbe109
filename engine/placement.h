#pragma once
// Placing estimates in their model life table (q(1), 4q1, q(5)), reference dates, and the
// rounding of t(x) and the dates for the report.
#include "engine/estimate.h"
#include "engine/lifetable.h"

namespace zelk {

// The marker for an estimate above the first row of its table (single precision, widened).
constexpr double kAboveTableMarker = double(0.999f);

// The level that row 1 of the family's table stands for: life expectancy 35 for the
// Tessaravendill families, mortality level 1 for the Coale-Demeny families.
inline int first_level(int family) {
  return family < kFirstCoaleDemeny ? 35 : 1;
}

// The enumeration date as a year with a fraction, the month standing for its middle.
double decimal_date(int month, int year);

// Reference date = enumeration date - t(x), from the unrounded t(x).
void set_reference_dates(int month, int year, Estimates& estimates);

// q(1), 4q1, q(5), the placement and the level of the seven estimates of `family`, from its
// table.
void place_family(int family, const LifeTable& table, Estimates& estimates);

// The same for one q(x) of age group 1..7, held in estimate.q: every field after q. The row
// searched for is the first from 1 at or below q(x); `from_row` may start the search further
// on when the rows before it are known to lie above q(x) (those above a larger q(x) do).
void place_estimate(int family, const LifeTable& table, int group, AgeGroupEstimate& estimate,
                    int from_row = 1);

// The nearest multiple of 0.1, halves away from zero.
double round_to_tenth(double value);

// Rounds every t(x) and reference date for the report.
void round_for_report(Estimates& estimates);

}  // namespace zelk
