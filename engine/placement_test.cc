/*
 * Checks how a q(x) is placed in a model life table, how reference dates follow from t(x), and how
 * both are rounded. The placement tests store q(x) in an otherwise default Estimates, call
 * place_family and read the derived fields back from the same entry. The date test calls
 * set_reference_dates before round_for_report, which overwrites the unrounded t(x) that the dates
 * need.
 */
#include "engine/placement.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/lifetable_test_support.h"

namespace zelk {
namespace {

using testing::falling_table;

TEST(Summary, PlacementInTheTable) {
  const LifeTable t = falling_table(25);
  auto T = [&](int row, int column) { return t.q[row - 1][column - 1]; };
  // Written out, not taken from kAboveTableMarker, so that a changed constant fails here; the
  // widened float differs from the double 0.999.
  const double marker = double(0.999f);
  struct Case {
    const char* what;
    int group;  // table column
    double q;
    double q1, q5;
    Placement placement = Placement::in_table;
    double level = 0;  // r - 1 + F: the Coale-Demeny level
  };
  // The position found in the group's own column must carry over to columns 1 and 4: a q(x) a
  // quarter of the way from row 3 to row 4 takes 0.75 and 0.25 of them, level 3.25.
  const Case cases[] = {
      {"above row 1", 2, T(1, 2) * 1.0001, marker, marker, Placement::above_table},
      {"highest estimate", 1, double(0.9999999f), marker, marker, Placement::above_table},
      {"below row N", 3, T(25, 3) * 0.9999, 0, 0, Placement::below_table},
      {"lowest estimate", 7, double(0.0000001f), 0, 0, Placement::below_table},
      {"exactly row 1", 5, T(1, 5), T(1, 1), T(1, 4), Placement::in_table, 1},
      {"exactly row N", 5, T(25, 5), T(25, 1), T(25, 4), Placement::in_table, 25},
      {"exactly row 7", 6, T(7, 6), T(7, 1), T(7, 4), Placement::in_table, 7},
      {"halfway rows 10 and 11", 4, (T(10, 4) + T(11, 4)) / 2, (T(10, 1) + T(11, 1)) / 2,
       (T(10, 4) + T(11, 4)) / 2, Placement::in_table, 10.5},
      {"a quarter rows 3 and 4", 2, T(3, 2) * 0.75 + T(4, 2) * 0.25,
       T(3, 1) * 0.75 + T(4, 1) * 0.25, T(3, 4) * 0.75 + T(4, 4) * 0.25, Placement::in_table, 3.25},
  };
  for (const Case& c : cases) {
    Estimates e;
    e.at(6, c.group).q = c.q;
    place_family(6, t, e);
    const AgeGroupEstimate& a = e.at(6, c.group);
    EXPECT_DOUBLE_EQ(a.q1, c.q1) << c.what;
    EXPECT_DOUBLE_EQ(a.q5, c.q5) << c.what;
    EXPECT_EQ(a.placement, c.placement) << c.what;
    EXPECT_DOUBLE_EQ(a.level, c.level) << c.what;
    // With q1 and q5 both at the marker the formula below would give 0, not the marker.
    if (c.q1 == marker || c.q1 == 0) {
      EXPECT_EQ(a.q4_1, c.q1) << c.what;
    } else {
      EXPECT_DOUBLE_EQ(a.q4_1, (c.q5 - c.q1) / (1 - c.q1)) << c.what;
    }
  }
}

// The Tessaravendill tables' rows stand for life expectancy 35 to 75.
TEST(Summary, LevelAsLifeExpectancy) {
  LifeTable t;
  t.rows = 41;
  // Entries are whole numbers over 1024, so midpoints are exact: 165/1024 and 162/1024 give
  // 163.5/1024.
  for (int r = 0; r < 41; ++r)
    for (int j = 0; j < 7; ++j) t.q[r][j] = (64 - r) / 128.0 * (j + 1) / 8.0;
  Estimates e;
  e.at(1, 3).q = (t.q[9][2] + t.q[10][2]) / 2;  // halfway rows 10 and 11
  e.at(1, 4).q = t.q[0][3];
  e.at(1, 5).q = t.q[40][4];
  place_family(1, t, e);
  // Row position 10.5, with row 1 at 35, gives 35 + 9.5.
  EXPECT_DOUBLE_EQ(e.at(1, 3).level, 44.5);
  EXPECT_DOUBLE_EQ(e.at(1, 4).level, 35);
  EXPECT_DOUBLE_EQ(e.at(1, 5).level, 75);
}

TEST(Summary, EqualNeighbourRowsDoNotDivideByZero) {
  LifeTable t = falling_table(25);
  t.q[1] = t.q[0];  // rows 1 and 2 equal
  Estimates e;
  // This q(x) equals both rows, so a fraction divided by their difference would be 0/0 and the NaN
  // would fail both comparisons.
  e.at(7, 1).q = t.q[0][0];
  place_family(7, t, e);
  EXPECT_EQ(e.at(7, 1).q1, t.q[0][0]);
  EXPECT_EQ(e.at(7, 1).q5, t.q[0][3]);
}

TEST(Summary, ReferenceDatesFromUnroundedTimes) {
  EXPECT_NEAR(decimal_date(7, 1980), 1980.541667, 5e-7);
  EXPECT_NEAR(decimal_date(1, 1980), 1980.041667, 5e-7);
  Estimates e;
  e.at(6, 1).time_reference = 2.26;
  e.at(1, 1).time_reference = 2.26;
  set_reference_dates(7, 1980, e);
  EXPECT_NEAR(e.at(6, 1).reference_date, 1978.281667, 5e-7);
  round_for_report(e);
  EXPECT_DOUBLE_EQ(e.at(6, 1).time_reference, 2.3);
  EXPECT_DOUBLE_EQ(e.at(6, 1).reference_date, 1978.3);  // not 1980.541667 - 2.3 = 1978.24
  EXPECT_DOUBLE_EQ(e.at(1, 1).reference_date, 1978.3);

  Estimates january;
  january.at(6, 1).time_reference = 1.43211;
  set_reference_dates(1, 1980, january);
  // 1980.041667 - 1.43211; a t(x) rounded to 1.4 first would give 1978.641667.
  EXPECT_NEAR(january.at(6, 1).reference_date, 1978.609557, 5e-7);
  round_for_report(january);
  EXPECT_DOUBLE_EQ(january.at(6, 1).time_reference, 1.4);
  EXPECT_DOUBLE_EQ(january.at(6, 1).reference_date, 1978.6);
}

TEST(Summary, RoundingToATenth) {
  struct Case {
    double value, rounded;
  };
  // 2.25 and -1.25 are exact ties in binary; the double nearest 12.35 lies just below it, yet must
  // still go up.
  const Case cases[] = {{2.25, 2.3},       {2.26, 2.3},         {2.24, 2.2},   {1.43211, 1.4},
                        {-1.25, -1.3},     {-1.24, -1.2},       {12.35, 12.4}, {0.04, 0.0},
                        {1978.25, 1978.3}, {1978.2499, 1978.2}, {0.0, 0.0}};
  // Exact equality: the result must be the very double of the literal, which 23 * 0.1 is not for
  // 2.3.
  for (const Case& c : cases) EXPECT_EQ(round_to_tenth(c.value), c.rounded) << c.value;
  EXPECT_TRUE(std::isnan(round_to_tenth(std::nan(""))));
}

}  // namespace
}  // namespace zelk
