#include "engine/sampling_error.h"

#include <cmath>

#include "engine/placement.h"

namespace zelk {

double q_variance(const Averages& averages, const Row& women, const Estimates& e, int family,
                  int group) {
  // Var(P)/P² = (P/N)/P² = 1/B: each relative variance of a parity is one over its births.
  auto relative = [&](int i) { return 1 / (averages.parity[i] * women[i]); };
  const double r1 = e.ratio1;
  const double r2 = e.ratio2;
  const double var_r1 = r1 * r1 * (relative(0) + relative(1));
  const double var_r2 = r2 * r2 * (relative(1) + relative(2));
  const double cov_r1_r2 = -r1 * r2 * relative(1);
  const RatioCoefficients c = multiplier_ratio_coefficients(family, group);
  const double var_k = c.ratio1 * c.ratio1 * var_r1 + c.ratio2 * c.ratio2 * var_r2 +
                       2 * c.ratio1 * c.ratio2 * cov_r1_r2;
  const int i = group - 1;
  const double d = e.proportion_dead[i];
  const double var_d = d * (1 - d) * relative(i);
  const double k = e.at(family, group).multiplier;
  return k * k * var_d + d * d * var_k;
}

double normal_quantile(double p) {
  // Acklam's rational approximation (relative error below 1.2e-9), then one Halley step on
  // the exact normal distribution, which brings it to the precision of a double.
  static constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,
                                 -2.759285104469687e+02, 1.383577518672690e+02,
                                 -3.066479806614716e+01, 2.506628277459239e+00};
  static constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02,
                                 -1.556989798598866e+02, 6.680131188771972e+01,
                                 -1.328068155288572e+01};
  static constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01,
                                 -2.400758277161838e+00, -2.549732539343734e+00,
                                 4.374664141464968e+00,  2.938163982698783e+00};
  static constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01,
                                 2.445134137142996e+00, 3.754408661907416e+00};
  constexpr double kLow = 0.02425;
  double x;
  if (p < kLow) {
    const double q = std::sqrt(-2 * std::log(p));
    x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
        ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
  } else if (p <= 1 - kLow) {
    const double q = p - 0.5;
    const double r = q * q;
    x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
        (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
  } else {
    const double q = std::sqrt(-2 * std::log(1 - p));
    x = -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
        ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
  }
  const double error = 0.5 * std::erfc(-x / std::sqrt(2.0)) - p;
  const double u = error * std::sqrt(2 * M_PI) * std::exp(x * x / 2);
  return x - u / (1 + x * u / 2);
}

double normal_z(double confidence) {
  return normal_quantile(0.5 + confidence / 2);
}

Interval logit_interval(double q, double se, double z) {
  // Each end is 1 / (1 + exp(-(logit(q) -+ half))), and exp(-logit(q)) is (1 - q) / q: one
  // exp serves both.
  const double odds_against = (1 - q) / q;
  const double spread = std::exp(z * se / (q * (1 - q)));
  return {1 / (1 + odds_against * spread), 1 / (1 + odds_against / spread)};
}

void estimate_error(const Averages& averages, const Row& women, const Estimates& e, int family,
                    int group, const LifeTable& table, double deft, double z,
                    EstimateError& error) {
  const AgeGroupEstimate& a = e.at(family, group);
  error.se = deft * std::sqrt(q_variance(averages, women, e, family, group));
  error.interval = logit_interval(a.q, error.se, z);
  error.lower.q = error.interval.lower;
  error.upper.q = error.interval.upper;
  // The lower end lies at or beyond the estimate's row. The upper one lies at or before it,
  // and where the column never rises the rows back from there are the only ones to look at.
  place_estimate(family, table, group, error.lower, a.row);
  const auto i = static_cast<std::size_t>(group - 1);
  int upper_from = 1;
  if (a.row > 0 && table.falling[i]) {
    upper_from = a.row;
    while (upper_from > 1 && table.q[static_cast<std::size_t>(upper_from - 1)][i] <= error.upper.q)
      --upper_from;
  }
  place_estimate(family, table, group, error.upper, upper_from);
  error.q5_se = error.se * a.q5_slope;
}

}  // namespace zelk
