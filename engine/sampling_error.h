#pragma once
// The sampling error of q(x) by the delta method, from the counts behind the averages:
// women N, children ever born B = P N and children dead C = D B of each age group. The
// children ever born are taken as Poisson, the dead among them as binomial; with the
// Palloni-Heligman equations the mean age at maternity is taken as fixed.
#include "engine/convert.h"
#include "engine/estimate.h"
#include "engine/lifetable.h"

namespace zelk {

// Var(q(x)) of a family (1..9) and age group (1..7): k² Var(D) + D² Var(k), where Var(k)
// follows from the parity ratios P(1)/P(2) and P(2)/P(3). `women` holds N of each age group,
// all above 0; `estimates` are those of `averages`.
double q_variance(const Averages& averages, const Row& women, const Estimates& estimates,
                  int family, int group);

// The z of a two-sided normal interval of `confidence` (0 < confidence < 1).
double normal_z(double confidence);

// The standard normal quantile: the x with Phi(x) = p, 0 < p < 1.
double normal_quantile(double p);

struct Interval {
  double lower = 0;
  double upper = 0;
};

// logit(q) ± z se / (q (1 - q)), taken back: an interval inside (0, 1) around q.
Interval logit_interval(double q, double se, double z);

// I_x(a, b), the regularized incomplete beta function (a, b > 0).
double incomplete_beta(double a, double b, double x);

// The x in [0, 1] with I_x(a, b) = p.
double beta_quantile(double p, double a, double b);

// The exact (Clopper-Pearson) interval of a proportion `d` of `n` trials, n d of them
// successes (neither need be whole), at the two-sided z of normal_z: from 0 when d is 0,
// to 1 when d is 1.
Interval exact_interval(double d, double n, double z);

// Fewer deaths or survivors than this among the effective births B / deft² leave the
// delta-logit interval unsound: at 0 deaths it has no width at all.
inline constexpr double kFewestDeathsForLogit = 10;

// The interval of q = k D from the proportion dead D of B births: logit(q) ± z se when the
// effective births B / deft² hold at least kFewestDeathsForLogit deaths and survivors, else
// k times the exact interval of D from n = B / deft², at most 1.
Interval q_interval(double q, double se, double k, double d, double births, double deft, double z);

// The sampling error of one estimate, in its family's model life table.
struct EstimateError {
  double se = 0;      // deft sqrt(Var(q(x))); NaN where D is 0 or 1, which has no variance
  Interval interval;  // of q(x), by q_interval
  // The interval's ends placed in the table as the estimate is: placement, q(1), 4q1, q(5)
  // and, outside it, where the table ends.
  AgeGroupEstimate lower, upper;
  double q5_se = 0;  // se dq(5)/dq(x) of the estimate's table segment; in the table only
};

// `table` is the family's, in which `estimates` were placed; the error is written into `error`
// (a batch keeps tens of thousands of them, so none is copied).
void estimate_error(const Averages& averages, const Row& women, const Estimates& estimates,
                    int family, int group, const LifeTable& table, double deft, double z,
                    EstimateError& error);

}  // namespace zelk
