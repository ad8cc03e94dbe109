/*
 * Checks the estimation against worked figures, a survey and limiting input. Most tests run
 * estimate on one small set of averages, some with a single value changed, and read the results by
 * family and age group. Tolerances are used where the expected figures are rounded decimals, and
 * exact equality where the test repeats the same arithmetic or expects a bound.
 */
#include "engine/estimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zelk {
namespace {

constexpr int kNorth = 6;
constexpr int kLatinAm = 1;

// The worked example: P(1) = 0.5, P(2) = 1.8, P(3) = 3.0, S(1) = 0.45.
Averages worked_example() {
  Averages a;
  a.parity = {0.5, 1.8, 3.0, 3.9, 4.6, 5.1, 5.4};
  a.surviving = {0.45, 1.6, 2.6, 3.3, 3.8, 4.1, 4.2};
  return a;
}

// The ratios are 0.5 / 1.8 = 0.277778 and 1.8 / 3.0 = 0.6, and the first proportion dead is 1 -
// 0.45 / 0.5 = 0.1, so each q is a tenth of its multiplier.
TEST(Estimate, WorkedExample) {
  Estimates e;
  estimate(worked_example(), 27.0, e);
  EXPECT_NEAR(e.ratio1, 0.277778, 5e-7);
  EXPECT_EQ(e.ratio2, 1.8 / 3.0);
  EXPECT_NEAR(e.proportion_dead[0], 0.1, 1e-15);
  EXPECT_NEAR(e.at(kNorth, 1).multiplier, 0.808792, 5e-7);
  EXPECT_NEAR(e.at(kNorth, 1).q, 0.0808792, 5e-8);
  EXPECT_NEAR(e.at(kNorth, 1).time_reference, 1.43211, 5e-6);
  EXPECT_NEAR(e.at(kLatinAm, 1).multiplier, 0.892768, 5e-7);
  EXPECT_NEAR(e.at(kLatinAm, 1).q, 0.0892768, 5e-8);
  EXPECT_NEAR(e.at(kLatinAm, 1).time_reference, 1.08177, 5e-6);
}

// The Panama 1976 survey, both sexes, by the WEST equations. t(1) = 1.048001 is the published
// figure (a t: b(1) of 5.5528 would give 1.046357); the others are recomputed independently.
TEST(Estimate, PanamaWest) {
  const Row women = {2695, 2095, 1828, 1605, 1362, 1128, 930};
  const Row born = {557, 2633, 4757, 6085, 6722, 6367, 5276};
  const Row dead = {40, 130, 312, 435, 636, 686, 689};
  Estimates e;
  // Data type 2 takes children ever born and dead. For the first group the proportion dead is 40 /
  // 557 = 0.071813, and times 1.066429 that gives 0.076584. The mean age has no effect on the WEST
  // figures.
  estimate(convert(2, born, dead, women), 27.0, e);
  const double k[] = {1.066429, 1.040454, 0.993778, 1.004178, 1.022137, 1.009980, 1.002167};
  const double q[] = {0.076584, 0.051371, 0.065179, 0.071786, 0.096709, 0.108818, 0.130874};
  const double t[] = {1.048001, 2.364852, 4.314966, 6.636520, 9.194406, 11.924191, 14.855814};
  constexpr int kWest = 9;
  for (int g = 1; g <= kAgeGroups; ++g) {
    EXPECT_NEAR(e.at(kWest, g).multiplier, k[g - 1], 5e-7) << g;
    EXPECT_NEAR(e.at(kWest, g).q, q[g - 1], 5e-7) << g;
    EXPECT_NEAR(e.at(kWest, g).time_reference, t[g - 1], 5e-7) << g;
  }
}

// The expected sums add their terms in the same order as estimate does, since another order could
// round differently and break the exact comparison.
TEST(Estimate, CoefficientsAreSinglePrecisionValuesWidened) {
  Estimates e;
  estimate(worked_example(), 27.0, e);
  const double r1 = e.ratio1, r2 = e.ratio2;
  // NORTH and WEST, age group 45-49; LATIN AM, age group 15-19.
  EXPECT_EQ(e.at(kNorth, 7).multiplier,
            double(1.1772f) + double(0.3486f) * r1 + double(-0.4624f) * r2);
  EXPECT_EQ(e.at(kNorth, 7).time_reference,
            double(6.9650f) + double(-13.9160f) * r1 + double(19.9542f) * r2);
  EXPECT_EQ(e.at(9, 7).multiplier, double(1.1639f) + double(0.3190f) * r1 + double(-0.4435f) * r2);
  EXPECT_EQ(e.at(kLatinAm, 1).multiplier, double(0.6892f) + double(-1.6937f) * r1 +
                                              double(0.6464f) * r2 + double(0.0106f) * 27.0);
  // The same equation with double coefficients must give another result, which shows that the
  // single-precision rounding is really kept.
  EXPECT_NE(e.at(kNorth, 1).multiplier, 1.1119 + -2.9287 * r1 + 0.8507 * r2);
  // A product strictly between the bounds is stored unchanged.
  EXPECT_EQ(e.at(kNorth, 1).q, e.at(kNorth, 1).multiplier * e.proportion_dead[0]);
}

TEST(Estimate, MeanAgeEntersOnlyTessaravendillMultipliers) {
  Estimates at27, at28;
  estimate(worked_example(), 27.0, at27);
  estimate(worked_example(), 28.0, at28);
  // One year more in the mean age shifts the multiplier by exactly its coefficient, apart from
  // rounding, and the coefficient may be negative.
  EXPECT_NEAR(at28.at(kLatinAm, 1).multiplier - at27.at(kLatinAm, 1).multiplier, 0.0106, 1e-7);
  EXPECT_NEAR(at28.at(kLatinAm, 2).multiplier - at27.at(kLatinAm, 2).multiplier, -0.0041, 1e-7);
  for (int f = 1; f <= kFamilies; ++f)
    for (int g = 1; g <= kAgeGroups; ++g) {
      EXPECT_EQ(at28.at(f, g).time_reference, at27.at(f, g).time_reference);
      if (f >= kFirstCoaleDemeny) {
        EXPECT_EQ(at28.at(f, g).q, at27.at(f, g).q);
      }
    }
}

TEST(Estimate, EstimatesAreBounded) {
  const double low = double(0.0000001f), high = double(0.9999999f);
  EXPECT_LT(high, 1.0);
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double product, stored;
  };
  // Covers values inside the range, both ends, values beyond them, the infinities and NaN. The
  // small 1e-8 shows that a positive value under the lower limit is not raised to it.
  const Case cases[] = {{0.5, 0.5},  {0, low},    {-0.3, low},         {1, high},   {1.7, high},
                        {inf, high}, {-inf, low}, {std::nan(""), low}, {1e-8, 1e-8}};
  for (const Case& c : cases) EXPECT_EQ(bounded_estimate(c.product), c.stored) << c.product;
}

TEST(Estimate, NoDeathsGiveTheLowestEstimateEverywhere) {
  Averages a = worked_example();
  // Survivors equal to parity make the quotient exactly 1 and the proportion dead exactly 0,
  // whatever the multiplier.
  a.surviving[3] = a.parity[3];
  Estimates e;
  estimate(a, 27.0, e);
  EXPECT_EQ(e.proportion_dead[3], 0);
  for (int f = 1; f <= kFamilies; ++f) EXPECT_EQ(e.at(f, 4).q, double(0.0000001f));
}

TEST(Estimate, ExtremeRatiosStayWithinBounds) {
  // Passes the checks, but P(1) / P(2) overflows: multipliers and times turn infinite or NaN,
  // the estimates must not.
  Averages a;
  // 9.0 / 1e-310 exceeds the largest double. In the second group survivors equal parity, so an
  // infinite multiplier meets a proportion of 0 and the product is NaN, which must end at the
  // lower bound.
  a.parity = {9.0, 1e-310, 9.0, 9.0, 9.0, 9.0, 9.0};
  a.surviving = {1.0, 1e-310, 1.0, 1.0, 1.0, 1.0, 1.0};
  Estimates e;
  estimate(a, 27.0, e);
  EXPECT_TRUE(std::isinf(e.ratio1));
  for (const auto& family : e.family)
    for (const auto& g : family) {
      EXPECT_GE(g.q, double(0.0000001f));
      EXPECT_LE(g.q, double(0.9999999f));
    }
}

TEST(Estimate, ExactAges) {
  const int ages[] = {1, 2, 3, 5, 10, 15, 20};
  for (int g = 1; g <= 7; ++g) EXPECT_EQ(exact_age(g), ages[g - 1]);
}

}  // namespace
}  // namespace zelk
