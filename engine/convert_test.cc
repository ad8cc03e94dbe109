#include "engine/convert.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

Row all(double v) {
  Row r;
  r.fill(v);
  return r;
}

TEST(Convert, EveryDataTypeGivesParityAndSurviving) {
  struct Case {
    int data_type;
    double first, second, women;
    double parity, surviving;
  };
  const Case cases[] = {
      {1, 1200, 1000, 400, 3.0, 2.5},  // ever born, surviving
      {2, 1200, 200, 400, 3.0, 2.5},   // ever born, dead
      {3, 1000, 200, 400, 3.0, 2.5},   // surviving, dead
      {4, 3.0, 0.1, 0, 3.0, 2.7},      // parity, proportion dead
      {4, 3.0, 1.0, 0, 3.0, 0.0},      // all dead: rejected later by the checks
      {5, 3.0, 2.5, 0, 3.0, 2.5},      // copied
      {2, 100, 150, 50, 2.0, -1.0},    // more dead than born: passes through
  };
  for (const Case& c : cases) {
    const Averages a = convert(c.data_type, all(c.first), all(c.second), all(c.women));
    for (int i = 0; i < kAgeGroups; ++i) {
      EXPECT_DOUBLE_EQ(a.parity[i], c.parity) << c.data_type;
      EXPECT_DOUBLE_EQ(a.surviving[i], c.surviving) << c.data_type;
    }
  }
}

TEST(Convert, DataType4GivesBackItsProportionDead) {
  const Averages a = convert(4, all(3.0), all(0.1), Row{});
  EXPECT_NEAR(1 - a.surviving[0] / a.parity[0], 0.1, 1e-15);
}

}  // namespace
}  // namespace zelk
