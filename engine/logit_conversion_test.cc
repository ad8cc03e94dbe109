// The logit conversion's standard read between rows of a table, the shift itself, and the
// both-sexes tables made from the male and female ones.
#include "engine/logit_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/estimation.h"
#include "engine/lifetable_test_support.h"

namespace zelk {
namespace {

// Rows standing for e0 20 to 100 by 2.5.
LifeTable table_by_e0() {
  LifeTable t = testing::falling_table(33);
  t.level_is_e0 = true;
  for (int r = 0; r < 33; ++r) t.e0.push_back(20 + 2.5 * r);
  return t;
}

TEST(LogitStandard, ARowsOwnOrStraightLinesInLxBetweenRows) {
  const LifeTable t = table_by_e0();
  struct Case {
    double e0;
    int row;   // the row at or below, from 0
    double w;  // the weight of the row after it
  };
  const Case cases[] = {{20, 0, 0},       {60, 16, 0},   {61, 16, 0.4},
                        {61.25, 16, 0.5}, {99, 31, 0.6}, {100, 32, 0}};
  for (const Case& c : cases) {
    const StandardColumn s = table_at_e0(t, c.e0);
    for (std::size_t i = 0; i < 7; ++i) {
      const auto r = static_cast<std::size_t>(c.row);
      const double next = c.w > 0 ? t.q[r + 1][i] : t.q[r][i];
      const double l = (1 - c.w) * (1 - t.q[r][i]) + c.w * (1 - next);
      EXPECT_NEAR(s[i], 1 - l, 1e-15) << "e0 " << c.e0 << " column " << i;
    }
  }
}

TEST(LogitConversion, TheShiftCarriesQxToEveryAge) {
  const StandardColumn standard = {0.08, 0.10, 0.11, 0.125, 0.14, 0.15, 0.16};
  auto Y = [](double q) { return 0.5 * std::log(q / (1 - q)); };
  for (int group = 1; group <= 7; ++group)
    for (const double q : {1e-6, 0.02, 0.1, 0.4, 0.95}) {
      AgeGroupEstimate a;
      a.q = q;
      a.placement = Placement::above_table;
      a.level = 12;
      a.e0 = 50;
      convert_by_logit(standard, group, a);
      const double alpha = Y(q) - Y(standard[static_cast<std::size_t>(group - 1)]);
      const double q1 = 1 / (1 + std::exp(-2 * (alpha + Y(standard[0]))));
      const double q5 = 1 / (1 + std::exp(-2 * (alpha + Y(standard[3]))));
      EXPECT_NEAR(a.alpha, alpha, 1e-12) << group << " " << q;
      EXPECT_NEAR(a.q1, q1, 1e-12 * q1) << group << " " << q;
      EXPECT_NEAR(a.q5, q5, 1e-12 * q5) << group << " " << q;
      EXPECT_NEAR(a.q4_1, (q5 - q1) / (1 - q1), 1e-12) << group << " " << q;
      EXPECT_EQ(a.placement, Placement::in_table);
      EXPECT_EQ(a.level, 0);
      EXPECT_EQ(a.e0, 0);
      // dq(5)/dq(x), against a central difference.
      AgeGroupEstimate up = a, down = a;
      up.q = q * (1 + 1e-6);
      down.q = q * (1 - 1e-6);
      convert_by_logit(standard, group, up);
      convert_by_logit(standard, group, down);
      EXPECT_NEAR(a.q5_slope, (up.q5 - down.q5) / (up.q - down.q), 1e-6 * a.q5_slope);
    }
  // At its own age q(x) comes back as it is.
  AgeGroupEstimate one, five;
  one.q = five.q = 0.1234567890123;
  convert_by_logit(standard, 1, one);
  convert_by_logit(standard, 4, five);
  EXPECT_EQ(one.q1, one.q);
  EXPECT_EQ(five.q5, five.q);
  // q(x) on the standard itself is the standard.
  AgeGroupEstimate on;
  on.q = standard[2];
  convert_by_logit(standard, 3, on);
  EXPECT_NEAR(on.alpha, 0, 1e-15);
  EXPECT_NEAR(on.q1, standard[0], 1e-15);
  EXPECT_NEAR(on.q5, standard[3], 1e-15);
}

TEST(LogitConversion, TheNamesOfTheTwoWays) {
  EXPECT_EQ(conversion_named("level"), Conversion::level);
  EXPECT_EQ(conversion_named("logit"), Conversion::logit);
  EXPECT_EQ(conversion_named("Logit"), std::nullopt);
  EXPECT_EQ(conversion_name(Conversion::logit), "logit");
  EXPECT_EQ(logit_standard_text(61.25), "the family's table of the extended set at e0 61.25");
}

// Each set's both-sexes tables were made with 1.05 boys to a girl and rounded to five
// decimals, as were the male and female ones: made again, they differ by at most the two
// roundings.
TEST(SexRatioAtBirth, AtTheShippedRatioTheBothSexesTablesComeBack) {
  for (const char* folder : {ZELK_DATA, ZELK_EXTENDED_TABLES}) {
    LoadedTables shipped(folder), made(folder);
    ASSERT_FALSE(shipped.fault()) << shipped.fault()->message;
    made.combine_both_sexes(1.05);
    for (int f = 1; f <= kFamilies; ++f) {
      FileFault fault;
      for (int sex = 1; sex <= 3; ++sex) {
        const LifeTable& a = *shipped.table(sex, f, fault);
        const LifeTable& b = *made.table(sex, f, fault);
        ASSERT_EQ(a.rows, b.rows);
        double most = 0;
        for (int r = 0; r < a.rows; ++r)
          for (std::size_t j = 0; j < 7; ++j)
            most = std::max(most, std::abs(a.q[r][j] - b.q[r][j]));
        if (sex < 3)
          EXPECT_EQ(most, 0) << folder << " sex " << sex << " family " << f;
        else
          EXPECT_LE(most, 1.0000001e-5) << folder << " family " << f;
        EXPECT_EQ(a.e0, b.e0);
        EXPECT_EQ(a.falling, b.falling) << folder << " sex " << sex << " family " << f;
      }
    }
  }
}

TEST(SexRatioAtBirth, TheBothSexesTableIsTheWeightedMeanRowByRow) {
  LoadedTables tables(ZELK_EXTENDED_TABLES);
  FileFault fault;
  const LifeTable male = *tables.table(1, 6, fault), female = *tables.table(2, 6, fault);
  tables.combine_both_sexes(1.1);
  const LifeTable& both = *tables.table(3, 6, fault);
  for (int r = 0; r < both.rows; ++r)
    for (std::size_t j = 0; j < 7; ++j)
      EXPECT_DOUBLE_EQ(both.q[r][j], (1.1 * male.q[r][j] + female.q[r][j]) / 2.1);
}

}  // namespace
}  // namespace zelk
