#include "engine/placement.h"

#include <algorithm>
#include <cmath>

namespace zelk {

double decimal_date(int month, int year) {
  return year + (month - 0.5) / 12;
}

void set_reference_dates(int month, int year, Estimates& e) {
  const double enumeration = decimal_date(month, year);
  for (auto& family : e.family)
    for (auto& a : family) a.reference_date = enumeration - a.time_reference;
}

namespace {

// The level of row `index` (from 0).
double row_level(int family, const LifeTable& table, int index) {
  return table.level_is_e0 ? table.e0[index] : first_level(family) + index;
}

}  // namespace

void place_family(int family, const LifeTable& table, Estimates& e) {
  for (int group = 1; group <= kAgeGroups; ++group)
    place_estimate(family, table, group, e.at(family, group));
}

void place_estimate(int family, const LifeTable& table, int group, AgeGroupEstimate& a,
                    int from_row) {
  const int n = table.rows;
  const auto& t = table.q;
  const bool with_e0 = !table.e0.empty();
  const int i = group - 1;
  const double q = a.q;
  a.level = 0;
  a.e0 = 0;
  a.q5_slope = 0;
  a.row = 0;
  if (q > t[0][i]) {
    a.placement = Placement::above_table;
    a.q1 = a.q4_1 = a.q5 = kAboveTableMarker;
    a.table_end_level = row_level(family, table, 0);
    a.table_end_q = t[0][i];
  } else if (q < t[n - 1][i]) {
    a.placement = Placement::below_table;
    a.q1 = a.q4_1 = a.q5 = 0;
    a.table_end_level = row_level(family, table, n - 1);
    a.table_end_q = t[n - 1][i];
  } else {
    a.placement = Placement::in_table;
    // q lies in [T(N), T(1)], so some row r >= 2 is not greater than q.
    int r = std::clamp(from_row, 1, std::max(1, n - 1));
    while (r < n - 1 && t[r][i] > q) ++r;
    a.row = r;
    const double upper = t[r - 1][i];
    const double lower = t[r][i];
    // Equal neighbours (a table that does not fall strictly) would divide by 0; q then
    // equals both, and the upper row's values are the answer.
    const double weight = lower == upper ? 0 : (q - upper) / (lower - upper);
    a.q1 = t[r - 1][0] * (1 - weight) + t[r][0] * weight;
    a.q5 = t[r - 1][3] * (1 - weight) + t[r][3] * weight;
    a.q4_1 = (a.q5 - a.q1) / (1 - a.q1);
    a.q5_slope = lower == upper ? 0 : (t[r][3] - t[r - 1][3]) / (lower - upper);
    const double e0 = with_e0 ? table.e0[r - 1] * (1 - weight) + table.e0[r] * weight : 0;
    // Rows r - 1 and r from 1 are the indexes r - 1 and r here.
    a.level = table.level_is_e0 ? e0 : first_level(family) - 1 + r + weight;
    a.e0 = with_e0 ? e0 : a.level;
  }
}

double round_to_tenth(double value) {
  return std::round(10 * value) / 10;
}

void round_for_report(Estimates& e) {
  for (auto& family : e.family)
    for (auto& a : family) {
      a.time_reference = round_to_tenth(a.time_reference);
      a.reference_date = round_to_tenth(a.reference_date);
    }
}

}  // namespace zelk
