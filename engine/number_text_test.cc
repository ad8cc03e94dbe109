// The fallbacks of number_text.h, held to the standard library's conversions: the same text
// for the same double, the same double and the same verdict for the same text.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine/number_text_fallback.h"

namespace zelk {
namespace {

std::string standard_text(double value) {
  // The shortest text takes at most 24 characters, so 32 is enough. No terminator is written,
  // which is why the string is made from two pointers.
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string fallback_text(double value) {
  char text[32];
  return std::string(text, number_text_fallback::write_double(text, text + sizeof text, value));
}

// The same verdict, end and double (bit for bit, a refused text leaving it as it was).
void expect_same_read(const std::string& text) {
  // Both start from the same value, so a reader that writes to its double on a refused text is
  // caught by the comparison of bits below.
  double standard = -1.5, fallback = -1.5;
  const char* first = text.data();
  const auto s = std::from_chars(first, first + text.size(), standard);
  const auto f = number_text_fallback::read_double(first, first + text.size(), fallback);
  ASSERT_EQ(static_cast<int>(s.ec), static_cast<int>(f.error)) << text;
  ASSERT_EQ(s.ptr - first, f.end - first) << text;
  // A NaN has many bit patterns, so its bits are not compared. For other values the bits tell -0
  // from 0, which == would not.
  if (!std::isnan(standard)) {
    ASSERT_EQ(bits_of(standard), bits_of(fallback)) << text;
  }
}

// A failed ASSERT leaves only this helper, not the calling test, so a loop goes on with its next
// value; a text that differs is not read back.
void expect_same_text(double value) {
  const std::string text = standard_text(value);
  ASSERT_EQ(text, fallback_text(value)) << std::hexfloat << value;
  expect_same_read(text);
}

TEST(DoubleText, WritesAndReadsSpecialValuesAsTheLibrary) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Several of these sit where the layout changes. 0x1p70 takes 22 characters either way, so it is
  // written fixed, with its exact digits 1180591620717411303424 rather than 17 shortest digits
  // padded with zeros; 1e-4 is shorter as 1e-04 than as 0.0001.
  const double values[] = {0.0,
                           -0.0,
                           1.0,
                           -1.0,
                           0.1,
                           100.0,
                           1e15,
                           1e16,
                           1e21,
                           1e22,
                           1e23,
                           1e-4,
                           1e-5,
                           0x1p53,
                           0x1p54,
                           0x1p70,
                           0x1p76,
                           0x1p-1074,
                           0x1p-1022,
                           1.7976931348623157e308,
                           kInf,
                           -kInf,
                           123456789012345683968.0,
                           2.2250738585072014e-308,
                           std::numeric_limits<double>::quiet_NaN()};
  for (const double v : values) expect_same_text(v);
}

TEST(DoubleText, WritesEveryKindOfDoubleAsTheLibrary) {
  // The fixed seed gives the same sequence on every run, so a failure can be repeated.
  std::mt19937_64 random(20240531);
  for (int i = 0; i < 2'000'000; ++i) {
    double v;
    switch (i % 4) {
      case 0: {  // any bits
        std::uint64_t bits = random();
        std::memcpy(&v, &bits, sizeof v);
        // Exponent bits that are all set make an infinity or a NaN; those are left to the test of
        // special values.
        if (!std::isfinite(v)) continue;
        break;
      }
      case 1:  // few digits at any scale, as a table's or a survey's numbers are
        // The remainder becomes an int before 30 is taken off, as unsigned arithmetic would wrap
        // below 0; the powers run from -30 to 29.
        v = static_cast<double>(random() % 100000) * std::pow(10.0, int(random() % 60) - 30);
        break;
      case 2:  // whole numbers about 2^53 to 10^23, fixed or scientific by a character
        // The shift leaves 53 bits, which a double holds exactly, and scaling by up to 2^25 keeps
        // the number whole.
        v = std::ldexp(static_cast<double>(random() >> 11), int(random() % 26));
        break;
      default:  // what estimates look like: a ratio of counts, a probability
        v = static_cast<double>(random() % 5000) / static_cast<double>(1 + random() % 9000);
        break;
    }
    expect_same_text(v);
  }
}

TEST(DoubleText, ReadsTextsAsTheLibrary) {
  // 2e-324 is less than half the smallest double and would round to 0, so it is out of range,
  // while 3e-324 rounds up to that double; 0e999 is a true zero and is accepted. In "infinit" and
  // "1e" the reading stops after "inf" and "1".
  const char* texts[] = {"",
                         "-",
                         "+1",
                         "1e400",
                         "-1e400",
                         "1e-400",
                         "2e-324",
                         "3e-324",
                         "0e999",
                         "1e",
                         "1.5e+",
                         "0x10",
                         ".5",
                         "5.",
                         ".",
                         "inf",
                         "-INF",
                         "infinity",
                         "infinit",
                         "nan",
                         "NaN(1)",
                         "1,5",
                         " 1",
                         "1 ",
                         "00012",
                         "-0",
                         "1e-5",
                         "4.9e-324",
                         "179769313486231580793728971405301e276",
                         "0.000000000000000000000001"};
  for (const char* t : texts) expect_same_read(t);
  std::mt19937_64 random(7);
  const std::string alphabet = "0123456789.-eE+";
  for (int i = 0; i < 1'000'000; ++i) {
    std::string text;
    const int size = 1 + static_cast<int>(random() % 24);
    // Only each fifth character may be a sign, a point or an exponent letter; the others are
    // digits, so texts often begin with a readable number and break off later.
    for (int c = 0; c < size; ++c)
      text += c % 5 == 4 ? alphabet[random() % alphabet.size()] : char('0' + random() % 10);
    expect_same_read(text);
  }
}

TEST(DoubleText, WritesFiguresAsTheLibrary) {
  std::mt19937_64 random(11);
  for (int i = 0; i < 1'000'000; ++i) {
    // A fraction in [0, 1) is scaled by 2^-40 to 2^39, a range wide enough for the general form to
    // come out both fixed and scientific.
    const double v = std::ldexp(static_cast<double>(random() >> 11) / 0x1p53,
                                static_cast<int>(random() % 80) - 40);
    for (const auto& [form, precision] :
         {std::pair{Figures::general, 6}, std::pair{Figures::fixed, 5}}) {
      char standard[400], fallback[400];
      const auto format =
          form == Figures::general ? std::chars_format::general : std::chars_format::fixed;
      char* s = std::to_chars(standard, standard + 400, v, format, precision).ptr;
      char* f = number_text_fallback::write_double(fallback, fallback + 400, v, form, precision);
      ASSERT_EQ(std::string(standard + 0, s), std::string(fallback + 0, f)) << std::hexfloat << v;
    }
  }
}

}  // namespace
}  // namespace zelk
