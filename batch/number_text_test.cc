#include "batch/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace zelk::analysis {
namespace {

std::string ours(double value) {
  char text[kNumberTextSize];
  return std::string(text, shortest_number_text(text, value));
}

std::string standard(double value) {
  char text[kNumberTextSize];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Written exactly as std::to_chars writes it: the files stay byte for byte what they were.
TEST(NumberText, AsTheStandardLibraryWritesIt) {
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
    if (!std::isfinite(v)) continue;
    ASSERT_EQ(ours(v), standard(v)) << standard(v);
    v = unit(random) * (i % 3 == 0 ? 1 : i % 3 == 1 ? 0.01 : 3000);
    ASSERT_EQ(ours(v), standard(v)) << standard(v);
    v = std::round(unit(random) * 1e6) / (i % 7 + 1);
    ASSERT_EQ(ours(v), standard(v)) << standard(v);
  }
}

// The digits made with vector instructions are the portable ones: every group of four digits
// in every place, and random halves.
TEST(NumberText, SixteenDigitsAsThePortableWayMakesThem) {
  auto same = [](std::uint32_t high, std::uint32_t low) {
    const detail::SixteenDigits a = detail::sixteen_digits(high, low);
    const detail::SixteenDigits b = detail::sixteen_digits_portable(high, low);
    return a.first == b.first && a.last == b.last;
  };
  for (std::uint32_t v = 0; v < 10000; ++v)
    for (std::uint32_t place : {1u, 10000u}) {
      ASSERT_TRUE(same(v * place, 99999999 - v * place)) << v << " x " << place;
      ASSERT_TRUE(same(99999999 - v * place, v * place)) << v << " x " << place;
    }
  std::mt19937 random(31122026);
  std::uniform_int_distribution<std::uint32_t> eight(0, 99999999);
  for (int i = 0; i < 1'000'000; ++i) {
    const std::uint32_t high = eight(random), low = eight(random);
    ASSERT_TRUE(same(high, low)) << high << " " << low;
  }
  const detail::SixteenDigits d = detail::sixteen_digits(12345678, 90123456);
  char text[17] = {};
  std::memcpy(text, &d.first, 8);
  std::memcpy(text + 8, &d.last, 8);
  EXPECT_STREQ(text, "1234567890123456");
}

}  // namespace
}  // namespace zelk::analysis
