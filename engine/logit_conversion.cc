/*
 * Turns a q(x) into q(1) and q(5) by a logit shift from a standard table. make_logit_standard
 * comes first, reading the extended table of each sex and family at one e0 through table_at_e0;
 * convert_by_logit then takes one such column and fills an estimate from the q already in it.
 */
#include "engine/logit_conversion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zelk {

std::string_view conversion_name(Conversion conversion) {
  return conversion == Conversion::logit ? "logit" : "level";
}

std::optional<Conversion> conversion_named(std::string_view name) {
  if (name == "level") return Conversion::level;
  if (name == "logit") return Conversion::logit;
  return std::nullopt;
}

double brass_logit(double q) {
  return 0.5 * std::log(q / (1 - q));
}

double inverse_brass_logit(double y) {
  return 1 / (1 + std::exp(-2 * y));
}

StandardColumn table_at_e0(const LifeTable& table, double e0) {
  const auto rows = static_cast<std::size_t>(table.rows);
  // Finds the first row whose e0 is not below the one asked for: with rows 2.5 apart from 20, 61
  // finds the row of 62.5 and w is 0.4. The cap below keeps r on the last row when none qualifies.
  const auto above = std::lower_bound(table.e0.begin(), table.e0.begin() + table.rows, e0);
  const auto r = std::min(static_cast<std::size_t>(above - table.e0.begin()), rows - 1);
  StandardColumn q = table.q[r];
  if (r == 0 || table.e0[r] == e0) return q;
  // l(x) on a straight line between the rows is q(x) on the same line.
  const double w = (e0 - table.e0[r - 1]) / (table.e0[r] - table.e0[r - 1]);
  for (std::size_t i = 0; i < q.size(); ++i) {
    const double l = (1 - w) * (1 - table.q[r - 1][i]) + w * (1 - table.q[r][i]);
    q[i] = 1 - l;
  }
  return q;
}

std::string logit_standard_text(double e0) {
  char number[32];
  std::snprintf(number, sizeof number, "%g", e0);
  return std::string("the family's table of the extended set at e0 ") + number;
}

std::optional<FileFault> make_logit_standard(TableSource& extended, double e0,
                                             LogitStandard& standard) {
  if (extended.description().set != TableSet::extended)
    return FileFault{"the standard of the logit conversion needs the extended set of tables"};
  standard.e0 = e0;
  for (int sex = 1; sex <= 3; ++sex)
    for (int family = 1; family <= kFamilies; ++family) {
      FileFault fault;
      const LifeTable* table = extended.table(sex, family, fault);
      // The first table that fails ends the filling with e0 and the earlier columns already
      // stored, so the standard is complete only when nullopt comes back.
      if (!table) return fault;
      standard.q[static_cast<std::size_t>(sex - 1)][static_cast<std::size_t>(family - 1)] =
          table_at_e0(*table, e0);
    }
  return std::nullopt;
}

void convert_by_logit(const StandardColumn& standard, int group, AgeGroupEstimate& a) {
  constexpr std::size_t kAge1 = 0, kAge5 = 3;
  const double q = a.q;
  // q must lie strictly between 0 and 1, as the logit is infinite at both ends. For group 2 with q
  // 0.2 and a standard of 0.1, alpha is 0.405 and the odds grow 2.25 times, so a standard q(5) of
  // 0.125 becomes 0.243.
  a.alpha = brass_logit(q) - brass_logit(standard[static_cast<std::size_t>(group - 1)]);
  // At its own age the shift gives q(x) back; taken as it is, not through the round trip.
  auto at = [&](std::size_t age) {
    return age == static_cast<std::size_t>(group - 1)
               ? q
               : inverse_brass_logit(a.alpha + brass_logit(standard[age]));
  };
  a.q1 = at(kAge1);
  a.q5 = at(kAge5);
  a.q4_1 = (a.q5 - a.q1) / (1 - a.q1);
  // dY/dq = 1 / (2 q (1 − q)) on both sides of the shift.
  a.q5_slope = a.q5 * (1 - a.q5) / (q * (1 - q));
  // Clears what an earlier placement by level may have left in the estimate.
  a.placement = Placement::in_table;
  a.level = 0;
  a.e0 = 0;
  a.row = 0;
  a.table_end_level = 0;
  a.table_end_q = 0;
}

}  // namespace zelk
