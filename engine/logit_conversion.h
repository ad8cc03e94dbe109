#pragma once
// The other way from q(x) to q(1) and q(5): the Brass relational logit shift from a standard
// table. With Y(q) = ½ ln(q / (1 − q)), α = Y(q(x)) − Y(q_s(x)) and q(y) = Y⁻¹(α + Y(q_s(y))).
// Unlike the level in the family's table, it gives a value for every q(x) in (0, 1), so no
// estimate lies outside; the series it gives are those of the common demographic workbooks.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/estimate.h"
#include "engine/estimation.h"
#include "engine/lifetable.h"

namespace zelk {

enum class Conversion { level, logit };

std::string_view conversion_name(Conversion conversion);  // "level", "logit"
std::optional<Conversion> conversion_named(std::string_view name);

// The standard's life expectancy unless told, and the range it may be told in: that of the
// extended set's rows.
constexpr double kDefaultStandardE0 = 60;
constexpr double kLowestStandardE0 = 20;
constexpr double kHighestStandardE0 = 100;
inline bool is_standard_e0(double e0) {
  return e0 >= kLowestStandardE0 && e0 <= kHighestStandardE0;
}

// Y(q) = ½ ln(q / (1 − q)) and its inverse.
double brass_logit(double q);
double inverse_brass_logit(double y);

// The q(1), q(2), q(3), q(5), q(10), q(15), q(20) of `table` at life expectancy `e0`: a row's
// own, or between the two rows around it by straight lines in l(x) = 1 − q(x). The table's
// rows must each have their e0, rising down the rows, and e0 lie within them.
using StandardColumn = std::array<double, 7>;
StandardColumn table_at_e0(const LifeTable& table, double e0);

// The standard of every sex and family: each family's table of the extended set at one e0.
struct LogitStandard {
  double e0 = kDefaultStandardE0;
  std::array<std::array<StandardColumn, kFamilies>, 3> q{};  // [sex - 1][family - 1]
  const StandardColumn& at(int sex, int family) const {
    return q[static_cast<std::size_t>(sex - 1)][static_cast<std::size_t>(family - 1)];
  }
};

// "the family's table of the extended set at e0 60", as notes name the standard.
std::string logit_standard_text(double e0);

// The standard at `e0` from `extended`, which holds the extended set; the fault of a table
// that cannot be read, or of tables of another set.
std::optional<FileFault> make_logit_standard(TableSource& extended, double e0,
                                             LogitStandard& standard);

// Converts the q(x) of age group 1..7 held in estimate.q: alpha, q1, q4_1, q5 and q5_slope
// (dq(5)/dq(x)) from the standard; the estimate is then in_table, with no level, e0 or row.
void convert_by_logit(const StandardColumn& standard, int group, AgeGroupEstimate& estimate);

}  // namespace zelk
