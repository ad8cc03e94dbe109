#pragma once
// Multipliers k(i), estimates q(x) and time references t(x) for all nine model families:
// the Trussell equations for the Coale-Demeny families and the Palloni-Heligman equations,
// which also take the mean age at maternity, for the Tessaravendill families.
#include <array>

#include "engine/convert.h"
#include "engine/lifetable.h"
#include "engine/vocabulary.h"

namespace zelk {

// The exact age x of the estimate of age group 1..7.
constexpr int exact_age(int group) {
  return vocabulary::age_group(group).x;
}

// Where an estimate lies in its family's model life table.
enum class Placement { in_table, above_table, below_table };

struct AgeGroupEstimate {
  double multiplier = 0;      // k(i)
  double q = 0;               // q(x)
  double time_reference = 0;  // t(x)
  double reference_date = 0;
  double q1 = 0;    // q(1); the markers 0.999 and 0 outside the table
  double q4_1 = 0;  // 4q1
  double q5 = 0;    // q(5)
  Placement placement = Placement::in_table;
  // In the table: the Coale-Demeny level (1 to 25) or the life expectancy (35 to 75) at the
  // estimate, r - 1 + F of the interpolation; in the extended set, the e0. The report never
  // prints it.
  double level = 0;
  // In the table: the life expectancy at birth, interpolated between the two rows as the
  // level is.
  double e0 = 0;
  // In the table: dq(5)/dq(x) of the table segment the estimate lies in (0 where its two rows
  // share q(x)).
  double q5_slope = 0;
  // In the table: the row r (from 1) found for it, the lower of the two it lies between.
  int row = 0;
  // Outside the table: the row it lies beyond (the first or the last), as its level and its
  // q at the estimate's age, so that a message can say where the table ends.
  double table_end_level = 0;
  double table_end_q = 0;
  // Converted by the logit shift instead (logit_conversion.h): Y(q(x)) - Y(q_s(x)).
  double alpha = 0;
};

struct Estimates {
  Row proportion_dead{};  // D(i)
  double ratio1 = 0;      // P(1) / P(2)
  double ratio2 = 0;      // P(2) / P(3)
  // [family - 1][group - 1]
  std::array<std::array<AgeGroupEstimate, kAgeGroups>, kFamilies> family{};

  AgeGroupEstimate& at(int f, int group) { return family[f - 1][group - 1]; }
  const AgeGroupEstimate& at(int f, int group) const { return family[f - 1][group - 1]; }
};

// The coefficients of P(1)/P(2) and P(2)/P(3) in the multiplier k(i) of a family and age
// group, widened from single precision as the estimation uses them.
struct RatioCoefficients {
  double ratio1 = 0;
  double ratio2 = 0;
};
RatioCoefficients multiplier_ratio_coefficients(int family, int group);

// Bounds an estimate: not above 0 gives 0.0000001, not below 1 gives 0.9999999 (both the
// single-precision values); a NaN is not above 0.
double bounded_estimate(double q);

// D, the parity ratios, k, q and t of every family. P and S have passed the checks, so every
// P(i) is positive; mean_age is the value after the default.
void estimate(const Averages& averages, double mean_age, Estimates& estimates);

}  // namespace zelk
