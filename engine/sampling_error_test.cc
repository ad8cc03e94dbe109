/*
 * Holds the variance and interval functions against values reached another way: known quantiles,
 * Boost's beta functions, the formulas written out again, and simulated surveys. averages_of and
 * estimates_of turn one shared set of counts, or counts drawn from it, into the averages and
 * estimates that q_variance and estimate_error take. The placement test also loads the life tables
 * under ZELK_DATA and compares estimate_error's shortened row searches with full ones. The random
 * tests use fixed seeds.
 */
#include "engine/sampling_error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/math/special_functions/beta.hpp>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/placement.h"

namespace zelk {
namespace {

TEST(NormalQuantile, MatchesPublishedValues) {
  struct Case {
    double p, x;
  };
  // The central branch of the approximation runs from 0.02425 to 0.97575, so 0.025 and 0.975 fall
  // just inside it; 0.01 and 1e-10 take the low branch, 0.995 and 0.999 the high one.
  const Case cases[] = {
      {0.5, 0.0},
      {0.975, 1.959963984540054},
      {0.95, 1.6448536269514722},
      {0.995, 2.5758293035489004},
      {0.025, -1.959963984540054},
      {0.01, -2.3263478740408408},  // the low tail of the approximation
      {0.999, 3.090232306167813},   // the high tail
      {1e-10, -6.361340902404056},
  };
  // The tolerance is relative beyond 1 and absolute below it, as a relative one would be zero at p
  // = 0.5.
  for (const Case& c : cases)
    EXPECT_NEAR(normal_quantile(c.p), c.x, 1e-12 * std::max(1.0, std::fabs(c.x))) << c.p;
  EXPECT_NEAR(normal_z(0.95), 1.959963984540054, 1e-12);
  EXPECT_NEAR(normal_z(0.90), 1.6448536269514722, 1e-12);
}

TEST(LogitInterval, IsSymmetricOnTheLogitScaleAndStaysInsideZeroAndOne) {
  auto logit = [](double q) { return std::log(q / (1 - q)); };
  for (double q : {0.0005, 0.02, 0.15, 0.6, 0.999}) {
    // With this se the q (1 - q) in the half width cancels, so every q has the same half width on
    // the logit scale, 1.96 * 0.05 = 0.098.
    const double se = 0.05 * q * (1 - q);
    const Interval i = logit_interval(q, se, 1.96);
    EXPECT_GT(i.lower, 0) << q;
    EXPECT_LT(i.upper, 1) << q;
    EXPECT_LT(i.lower, q);
    EXPECT_GT(i.upper, q);
    EXPECT_NEAR(logit(q) - logit(i.lower), logit(i.upper) - logit(q), 1e-9) << q;
    EXPECT_NEAR(logit(i.upper) - logit(q), 1.96 * 0.05, 1e-9) << q;
  }
  // Without an error the spread is exp(0) = 1, and both ends come back to q itself.
  const Interval none = logit_interval(0.1, 0, 1.96);
  EXPECT_DOUBLE_EQ(none.lower, 0.1);
  EXPECT_DOUBLE_EQ(none.upper, 0.1);
}

// Survey-sized counts of one population: women, children ever born, children dead.
const Row kWomen = {410, 380, 350, 330, 300, 270, 240};
const Row kBorn = {115, 530, 940, 1210, 1420, 1500, 1460};
const Row kDead = {14, 63, 131, 187, 240, 283, 297};

// convert takes the surviving children, so the dead are subtracted from the born first.
Averages averages_of(const Row& women, const Row& born, const Row& dead) {
  Row surviving;
  for (int i = 0; i < kAgeGroups; ++i) surviving[i] = born[i] - dead[i];
  return convert(1, born, surviving, women);
}

Estimates estimates_of(const Averages& a, double mean_age) {
  Estimates e;
  estimate(a, mean_age, e);
  return e;
}

TEST(QVariance, FollowsTheDeltaMethodTermByTerm) {
  const Averages a = averages_of(kWomen, kBorn, kDead);
  const Estimates e = estimates_of(a, 27);
  // Starts from Var(P) = P / N instead of the 1 / B shorthand in q_variance, so a slip in that
  // shorthand would show. Here P(1) = 115 / 410 = 0.280 and P(2) = 530 / 380 = 1.395, which makes
  // R1 about 0.201.
  const double p[3] = {kBorn[0] / kWomen[0], kBorn[1] / kWomen[1], kBorn[2] / kWomen[2]};
  const double var_p[3] = {p[0] / kWomen[0], p[1] / kWomen[1], p[2] / kWomen[2]};
  const double r1 = p[0] / p[1], r2 = p[1] / p[2];
  const double var_r1 = r1 * r1 * (var_p[0] / (p[0] * p[0]) + var_p[1] / (p[1] * p[1]));
  const double var_r2 = r2 * r2 * (var_p[1] / (p[1] * p[1]) + var_p[2] / (p[2] * p[2]));
  // Negative because P(2) is the denominator of R1 and the numerator of R2: a high P(2) lowers one
  // and raises the other.
  const double cov = -r1 * r2 * var_p[1] / (p[1] * p[1]);
  for (int family : {1, 4, 6, 9}) {
    for (int group = 1; group <= kAgeGroups; ++group) {
      const RatioCoefficients c = multiplier_ratio_coefficients(family, group);
      const double var_k = c.ratio1 * c.ratio1 * var_r1 + c.ratio2 * c.ratio2 * var_r2 +
                           2 * c.ratio1 * c.ratio2 * cov;
      const double d = kDead[group - 1] / kBorn[group - 1];
      const double k = e.at(family, group).multiplier;
      const double expected = k * k * d * (1 - d) / kBorn[group - 1] + d * d * var_k;
      EXPECT_NEAR(q_variance(a, kWomen, e, family, group), expected, 1e-12 * expected)
          << family << " " << group;
    }
  }
  // WEST 15-19: k = 1.1415 - 2.7070 R1 + 0.7663 R2.
  EXPECT_DOUBLE_EQ(multiplier_ratio_coefficients(9, 1).ratio1, double(-2.7070f));
  // The expected coefficients pass through float as the stored ones do; the double 0.7663 differs
  // from the float by far more than EXPECT_DOUBLE_EQ allows.
  EXPECT_DOUBLE_EQ(multiplier_ratio_coefficients(9, 1).ratio2, double(0.7663f));
}

// Draws B ~ Poisson(N P) and C ~ Binomial(B, D) from the true population again and again,
// and holds the spread and the coverage of the estimates to the standard errors.
TEST(QVariance, AgreesWithSimulatedSurveys) {
  const Averages truth = averages_of(kWomen, kBorn, kDead);
  const Estimates true_estimates = estimates_of(truth, 27.5);
  const double z = normal_z(0.95);
  constexpr int kReplicates = 2000;
  std::mt19937_64 random(20261231);

  std::vector<std::array<std::array<double, kAgeGroups>, kFamilies>> q(kReplicates);
  std::array<std::array<int, kAgeGroups>, kFamilies> covered{};
  for (int r = 0; r < kReplicates; ++r) {
    Row born, dead;
    for (int i = 0; i < kAgeGroups; ++i) {
      // The Poisson mean N P is kBorn itself. The deaths are then drawn among the births of this
      // replicate, not among the expected ones.
      born[i] = std::poisson_distribution<long>(kBorn[i])(random);
      dead[i] =
          std::binomial_distribution<long>(static_cast<long>(born[i]), kDead[i] / kBorn[i])(random);
    }
    const Averages a = averages_of(kWomen, born, dead);
    // The mean age stays at the true population's 27.5, because q_variance counts no error from
    // it.
    const Estimates e = estimates_of(a, 27.5);
    for (int f = 1; f <= kFamilies; ++f) {
      for (int g = 1; g <= kAgeGroups; ++g) {
        const double estimate = e.at(f, g).q;
        q[r][f - 1][g - 1] = estimate;
        // Each replicate uses its own variance, as a single survey would have to. logit_interval
        // is called directly, so a draw with fewer than 10 deaths at 15-19, where 14 are expected,
        // is not switched to the exact interval.
        const Interval i = logit_interval(estimate, std::sqrt(q_variance(a, kWomen, e, f, g)), z);
        const double real = true_estimates.at(f, g).q;
        if (i.lower <= real && real <= i.upper) ++covered[f - 1][g - 1];
      }
    }
  }
  for (int f = 1; f <= kFamilies; ++f) {
    for (int g = 1; g <= kAgeGroups; ++g) {
      double sum = 0, squares = 0;
      for (const auto& replicate : q) sum += replicate[f - 1][g - 1];
      const double mean = sum / kReplicates;
      for (const auto& replicate : q) {
        const double deviation = replicate[f - 1][g - 1] - mean;
        squares += deviation * deviation;
      }
      const double spread = std::sqrt(squares / (kReplicates - 1));
      const double se = std::sqrt(q_variance(truth, kWomen, true_estimates, f, g));
      // A spread from 2000 replicates itself varies by about 1 / sqrt(4000) = 1.6%, and a coverage
      // of 0.95 by about 0.005, so both margins are some four standard deviations wide.
      EXPECT_NEAR(spread / se, 1, 0.07) << "family " << f << " group " << g;
      const double coverage = double(covered[f - 1][g - 1]) / kReplicates;
      EXPECT_GE(coverage, 0.93) << "family " << f << " group " << g;
      EXPECT_LE(coverage, 0.97) << "family " << f << " group " << g;
    }
  }
}

// The ends of an interval are placed where a search from the first row places them: in the
// shipped tables, whose columns all fall (the searches start from the estimate's row), and in
// one with a rise, where they may not walk back over it.
TEST(EstimateError, EndsArePlacedAsASearchFromTheFirstRowPlacesThem) {
  std::vector<std::pair<int, LifeTable>> tables;
  for (int family = 1; family <= kFamilies; ++family) {
    LifeTable t;
    ASSERT_FALSE(load_life_table(ZELK_DATA, 2, family, t)) << family;
    for (bool falls : t.falling) EXPECT_TRUE(falls) << family;
    tables.emplace_back(family, t);
  }
  LifeTable rising = tables[5].second;  // NORTH, whose estimates lie about its row 10
  // Swaps rows 10 and 12, which lie at indexes 9 and 11; the falling columns now rise from row 10
  // to row 12.
  for (std::size_t j = 0; j < 7; ++j) std::swap(rising.q[9][j], rising.q[11][j]);
  // Cleared flags make estimate_error search for the upper end from row 1. Left set, they would
  // let it walk back from the estimate's row, and the rise could stop that walk short.
  rising.falling = {};
  tables.emplace_back(6, rising);

  int compared = 0;
  // The scales reach both kinds of interval: at 0.2 the 14 deaths become 3, or 1.33 effective ones
  // at deft 1.5, which takes the exact interval, while 2.4 gives 34, or 15.1 effective, and the
  // logit one.
  for (double scale : {0.2, 0.5, 1.0, 1.6, 2.4}) {
    Row dead;
    for (int i = 0; i < kAgeGroups; ++i) dead[i] = std::min(kBorn[i], std::round(kDead[i] * scale));
    const Averages a = averages_of(kWomen, kBorn, dead);
    for (auto& [family, table] : tables) {
      Estimates e = estimates_of(a, 27.5);
      place_family(family, table, e);
      for (int group = 1; group <= kAgeGroups; ++group) {
        EstimateError error;
        estimate_error(a, kWomen, e, family, group, table, 1.5, 1.96, error);
        for (const AgeGroupEstimate* end : {&error.lower, &error.upper}) {
          AgeGroupEstimate fresh;
          fresh.q = end->q;
          place_estimate(family, table, group, fresh);
          const std::string where = "family " + std::to_string(family) + " group " +
                                    std::to_string(group) + " scale " + std::to_string(scale);
          EXPECT_EQ(end->placement, fresh.placement) << where;
          EXPECT_EQ(end->row, fresh.row) << where;
          EXPECT_EQ(end->q1, fresh.q1) << where;
          EXPECT_EQ(end->q4_1, fresh.q4_1) << where;
          EXPECT_EQ(end->q5, fresh.q5) << where;
          EXPECT_EQ(end->level, fresh.level) << where;
          EXPECT_EQ(end->table_end_q, fresh.table_end_q) << where;
          // Counts the ends that really test the search. There are 5 scales, 10 tables, 7 groups
          // and 2 ends, 700 in all, so the check below fails if too many fall outside their tables
          // or in row 1.
          compared += fresh.placement == Placement::in_table && fresh.row > 1;
        }
      }
    }
  }
  EXPECT_GT(compared, 400);  // mostly ends inside their tables, past the first row
}

TEST(IncompleteBeta, AgreesWithBoost) {
  struct Case {
    double a, b;
  };
  // Several pairs are those exact_interval asks for: {1, 12} is the upper end at 0 deaths of 12,
  // {40, 361} the lower end at 40 of 400, and {3.2, 47.8} the lower end at 3.2 of 50, as effective
  // deaths need not be whole.
  const Case cases[] = {{0.5, 0.5}, {1, 12}, {1, 400}, {3.2, 47.8}, {11, 2}, {40, 361}, {0.3, 7}};
  for (const Case& c : cases) {
    for (double p : {1e-6, 0.005, 0.025, 0.05, 0.5, 0.95, 0.975, 0.995}) {
      const double x = boost::math::ibeta_inv(c.a, c.b, p);
      EXPECT_NEAR(incomplete_beta(c.a, c.b, x), p, 1e-12) << c.a << " " << c.b << " " << p;
      // Relative to x down to 0.001 and absolute below, since {0.3, 7} at p = 1e-6 has an x too
      // near 0 for a relative bound.
      EXPECT_NEAR(beta_quantile(p, c.a, c.b), x, 1e-11 * std::max(1e-3, x))
          << c.a << " " << c.b << " " << p;
    }
  }
}

// At d = 0 and d = 1 one end is set outright, because beta_quantile would there get a parameter of
// 0, and it needs both above 0.
TEST(ExactInterval, RunsFromZeroAtNoDeathsAndToOneAtAllDead) {
  struct Case {
    double d, n, lower, upper;
  };
  // At d = 0 the upper end solves (1 - u)^n = 0.025, at d = 1 the lower one u^n = 0.025.
  const Case cases[] = {
      {0, 12, 0, 1 - std::pow(0.025, 1.0 / 12)},
      {0, 50, 0, 1 - std::pow(0.025, 1.0 / 50)},
      {1, 12, std::pow(0.025, 1.0 / 12), 1},
      {1.0 / 50, 50, boost::math::ibeta_inv(1.0, 50.0, 0.025),
       boost::math::ibeta_inv(2.0, 49.0, 0.975)},
      // deft 1.5 on 400 births with 3 deaths: n = 177.8, 1.33 effective deaths
      {3.0 / 400, 400 / 2.25, boost::math::ibeta_inv(4.0 / 3, 400 / 2.25 - 4.0 / 3 + 1, 0.025),
       boost::math::ibeta_inv(4.0 / 3 + 1, 400 / 2.25 - 4.0 / 3, 0.975)},
  };
  for (const Case& c : cases) {
    const Interval i = exact_interval(c.d, c.n, normal_z(0.95));
    EXPECT_NEAR(i.lower, c.lower, 1e-12) << c.d << " of " << c.n;
    EXPECT_NEAR(i.upper, c.upper, 1e-12) << c.d << " of " << c.n;
  }
  EXPECT_NEAR(exact_interval(0, 12, normal_z(0.95)).upper, 0.2646, 1e-4);
}

TEST(QInterval, ExactBelowTenDeathsOrSurvivorsTimesKAndLogitFromThem) {
  const double z = normal_z(0.95);
  const double k = 1.1;
  // Leaves out deft and Var(k). That does no harm, as the same se goes to q_interval and to the
  // expected logit interval, and the choice between the two kinds rests on d and n alone.
  auto se = [](double d, double b) { return 1.1 * std::sqrt(d * (1 - d) / b); };
  struct Case {
    double deaths, births, deft;
    bool exact;
  };
  // The limit counts effective deaths and includes 10 itself: 15 deaths at deft 1.5 are 15 / 2.25
  // = 6.7 and take the exact interval, 23 are 10.2 and take the logit one. Of 12 births with 10
  // deaths only 2 survive, so that case is exact too.
  const Case cases[] = {{0, 12, 1, true},     {9, 400, 1, true},    {10, 400, 1, false},
                        {10, 12, 1, true},    {390, 400, 1, false}, {391, 400, 1, true},
                        {15, 400, 1.5, true}, {23, 400, 1.5, false}};
  for (const Case& c : cases) {
    const double d = c.deaths / c.births;
    const Interval i = q_interval(k * d, se(d, c.births), k, d, c.births, c.deft, z);
    const Interval exact = exact_interval(d, c.births / (c.deft * c.deft), z);
    const Interval logit = logit_interval(k * d, se(d, c.births), z);
    // The cap matters at 10 of 12, where the exact upper end of about 0.98 times 1.1 would pass 1.
    const Interval want =
        c.exact ? Interval{k * exact.lower, std::min(1.0, k * exact.upper)} : logit;
    EXPECT_DOUBLE_EQ(i.lower, want.lower) << c.deaths << " of " << c.births;
    EXPECT_DOUBLE_EQ(i.upper, want.upper) << c.deaths << " of " << c.births;
  }
}

// Deaths drawn from a known proportion among B births: the interval chosen by q_interval
// holds the truth at least 93% of the time, at no deaths, few and ten.
TEST(QInterval, CoversTheTruthAtFewDeaths) {
  const double z = normal_z(0.95);
  std::mt19937_64 random(20260);
  constexpr int kDraws = 20000;
  for (double births : {12.0, 50.0, 400.0}) {
    for (double deaths : {0.0, 1.0, 3.0, 10.0}) {
      const double truth = deaths / births;
      std::binomial_distribution<int> draw(static_cast<int>(births), truth);
      int covered = 0;
      for (int s = 0; s < kDraws; ++s) {
        const double d = draw(random) / births;
        // At 0 deaths this is 0, but q_interval then takes the exact interval, which does not use
        // it.
        const double se = std::sqrt(d * (1 - d) / births);
        const Interval i = q_interval(d, se, 1, d, births, 1, z);
        covered += i.lower <= truth && truth <= i.upper;
      }
      const double coverage = static_cast<double>(covered) / kDraws;
      // Only a lower bound: exact intervals on whole counts cover more than 95%, and with a truth
      // of 0 each draw is 0 and is covered.
      EXPECT_GE(coverage, 0.93) << deaths << " deaths of " << births << " births";
      std::printf("coverage at %g deaths of %g births: %.4f\n", deaths, births, coverage);
    }
  }
}

}  // namespace
}  // namespace zelk
