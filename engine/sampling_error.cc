#include "engine/sampling_error.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/placement.h"

namespace zelk {

double q_variance(const Averages& averages, const Row& women, const Estimates& e, int family,
                  int group) {
  // Var(P)/P² = (P/N)/P² = 1/B: each relative variance of a parity is one over its births.
  auto relative = [&](int i) { return 1 / (averages.parity[i] * women[i]); };
  const double r1 = e.ratio1;
  const double r2 = e.ratio2;
  // A 15-19 without children has the ratio 0, known exactly: 0/0 is no variance.
  const double var_r1 = r1 == 0 ? 0 : r1 * r1 * (relative(0) + relative(1));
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

double incomplete_beta(double a, double b, double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  // The continued fraction converges fast only below the mean; above it, by symmetry.
  if (x > (a + 1) / (a + b + 2)) return 1 - incomplete_beta(b, a, 1 - x);
  const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                a * std::log(x) + b * std::log1p(-x)) /
                       a;
  // The fraction 1 / (1 + d1 / (1 + d2 / (1 + ...))) by Lentz's method.
  constexpr double kTiny = 1e-300;
  double f = 1, c = 1, d = 0;
  for (int i = 0; i <= 1000; ++i) {
    const auto m = static_cast<double>(i / 2);
    double term = 1;
    if (i > 0 && i % 2 == 0)
      term = m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m));
    else if (i > 0)
      term = -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1));
    d = 1 + term * d;
    d = 1 / (std::fabs(d) < kTiny ? kTiny : d);
    c = 1 + term / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    f *= c * d;
    if (std::fabs(1 - c * d) < 1e-15) break;
  }
  return front * (f - 1);
}

double beta_quantile(double p, double a, double b) {
  // Bisection: slower than Newton's steps, but it cannot leave [0, 1] near the ends, where
  // the few-death intervals lie.
  double low = 0, high = 1;
  for (int i = 0; i < 2000; ++i) {
    const double middle = low + (high - low) / 2;
    if (middle <= low || middle >= high) break;
    (incomplete_beta(a, b, middle) < p ? low : high) = middle;
  }
  return low + (high - low) / 2;
}

Interval exact_interval(double d, double n, double z) {
  const double tail = 0.5 * std::erfc(z / std::sqrt(2.0));
  const double x = d * n;
  return {d > 0 ? beta_quantile(tail, x, n - x + 1) : 0,
          d < 1 ? beta_quantile(1 - tail, x + 1, n - x) : 1};
}

Interval q_interval(double q, double se, double k, double d, double births, double deft, double z) {
  const double n = births / (deft * deft);
  if (d * n >= kFewestDeathsForLogit && (1 - d) * n >= kFewestDeathsForLogit)
    return logit_interval(q, se, z);
  const Interval exact = exact_interval(d, n, z);
  return {k * exact.lower, std::min(1.0, k * exact.upper)};
}

void estimate_error(const Averages& averages, const Row& women, const Estimates& e, int family,
                    int group, const LifeTable& table, double deft, double z,
                    EstimateError& error) {
  const AgeGroupEstimate& a = e.at(family, group);
  const auto i = static_cast<std::size_t>(group - 1);
  const double d = e.proportion_dead[i];
  error.se = d > 0 && d < 1 ? deft * std::sqrt(q_variance(averages, women, e, family, group))
                            : std::numeric_limits<double>::quiet_NaN();
  error.interval =
      q_interval(a.q, error.se, a.multiplier, d, averages.parity[i] * women[i], deft, z);
  error.lower.q = error.interval.lower;
  error.upper.q = error.interval.upper;
  // The lower end lies at or beyond the estimate's row. The upper one lies at or before it,
  // and where the column never rises the rows back from there are the only ones to look at.
  place_estimate(family, table, group, error.lower, a.row);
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
