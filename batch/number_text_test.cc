/*
 * Holds `append_number` to the exact text of `std::to_chars`, first on chosen edge values and then
 * on a long run of pseudo-random ones. Texts are compared, not values read back, so a different
 * notation or a lost sign of zero fails too.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "batch/writers.h"

namespace zelk::analysis {
namespace {

// After text already there, which stays.
std::string ours(double value) {
  std::string text = "x";
  append_number(text, value);
  return text.substr(1);
}

// `to_chars` writes no terminating zero, hence the string built from two pointers. The longest
// double takes 24 characters.
std::string standard(double value) {
  char text[40];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Written exactly as std::to_chars writes it: the files stay byte for byte what they were.
TEST(NumberText, AsTheStandardLibraryWritesIt) {
  // Several sit where the notation changes: 1e-4 is shorter as "1e-04" than "0.0001", while 1.5e-4
  // takes seven characters either way and stays fixed.
  const double edges[] = {0.0,
                          -0.0,
                          1.0,
                          -1.0,
                          0.1,
                          0.5,
                          1e-4,
                          1.5e-4,
                          1e-5,
                          123456.,
                          1e15,
                          1e16,
                          1e22,
                          1.23e22,
                          1e100,
                          1.5e-100,
                          5e-324,
                          DBL_MIN,
                          DBL_MAX,
                          1e21,
                          123e20,
                          0.001234,
                          100,
                          1000000,
                          1990.208333333333,
                          0.10342704590441106,
                          9.999999999999999e22,
                          1e-7,
                          12e-7,
                          2.5e-5};
  for (const double v : edges) EXPECT_EQ(ours(v), standard(v)) << standard(v);
  // Random bit patterns reach every exponent; values like the estimates' the common ones.
  std::mt19937_64 random(20261231);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < 2'000'000; ++i) {
    double v = std::bit_cast<double>(random());
    // Skips infinities and NaNs, about one pattern in 2048.
    if (!std::isfinite(v)) continue;
    ASSERT_EQ(ours(v), standard(v)) << standard(v);
    // Below 1, 0.01 or 3000 in turn.
    v = unit(random) * (i % 3 == 0 ? 1 : i % 3 == 1 ? 0.01 : 3000);
    ASSERT_EQ(ours(v), standard(v)) << standard(v);
    // Whole numbers up to a million over 1 to 7: whole, short and long fractions.
    v = std::round(unit(random) * 1e6) / (i % 7 + 1);
    ASSERT_EQ(ours(v), standard(v)) << standard(v);
  }
}

}  // namespace
}  // namespace zelk::analysis
