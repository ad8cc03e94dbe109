#include "analysis/number_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

// The digits come from fmt's Dragonbox, the same shortest and nearest digits as
// std::to_chars's, compiled here from its headers so that nothing links against it.
#define FMT_HEADER_ONLY
#include <fmt/format.h>

namespace zelk::analysis {

namespace {

constexpr std::uint64_t kPowers[] = {1ULL,
                                     10ULL,
                                     100ULL,
                                     1000ULL,
                                     10000ULL,
                                     100000ULL,
                                     1000000ULL,
                                     10000000ULL,
                                     100000000ULL,
                                     1000000000ULL,
                                     10000000000ULL,
                                     100000000000ULL,
                                     1000000000000ULL,
                                     10000000000000ULL,
                                     100000000000000ULL,
                                     1000000000000000ULL,
                                     10000000000000000ULL,
                                     100000000000000000ULL,
                                     1000000000000000000ULL,
                                     10000000000000000000ULL};

int digit_count(std::uint64_t n) {
  // log10 from the bit width, then one comparison.
  const int guess = ((64 - std::countl_zero(n | 1)) * 1233) >> 12;
  return guess + (n >= kPowers[guess] ? 1 : 0);
}

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digits of a number below 10^8 ending at `end`, as many as it has.
char* write_small(char* end, std::uint32_t n) {
  while (n >= 100) {
    const std::uint32_t pair = (n % 100) * 2;
    n /= 100;
    end -= 2;
    std::memcpy(end, kPairs + pair, 2);
  }
  if (n >= 10) {
    end -= 2;
    std::memcpy(end, kPairs + n * 2, 2);
  } else {
    *--end = static_cast<char>('0' + n);
  }
  return end;
}

// Eight digits, leading zeros and all, at `out`.
void write_eight(char* out, std::uint32_t n) {
  const std::uint32_t high = n / 10000, low = n % 10000;
  std::memcpy(out, kPairs + (high / 100) * 2, 2);
  std::memcpy(out + 2, kPairs + (high % 100) * 2, 2);
  std::memcpy(out + 4, kPairs + (low / 100) * 2, 2);
  std::memcpy(out + 6, kPairs + (low % 100) * 2, 2);
}

// The n digits of `significand` at `out`, most significant first: the last eight at a time
// with 32-bit arithmetic, then the rest.
void write_digits(char* out, std::uint64_t significand, int n) {
  char* end = out + n;
  while (significand >= 100000000) {
    end -= 8;
    write_eight(end, static_cast<std::uint32_t>(significand % 100000000));
    significand /= 100000000;
  }
  write_small(end, static_cast<std::uint32_t>(significand));
}

}  // namespace

char* shortest_number_text(char* out, double value) {
  if (!std::isfinite(value) || value == 0)
    return std::to_chars(out, out + kNumberTextSize, value).ptr;
  if (std::signbit(value)) {
    *out++ = '-';
    value = -value;
  }
  const auto decimal = fmt::detail::dragonbox::to_decimal(value);
  const std::uint64_t significand = decimal.significand;
  const int exponent = decimal.exponent;  // value = significand * 10^exponent
  const int n = digit_count(significand);
  const int scientific_exponent = exponent + n - 1;
  const int exponent_digits = std::abs(scientific_exponent) >= 100 ? 3 : 2;
  const int scientific_length = n + (n > 1 ? 1 : 0) + 2 + exponent_digits;
  int fixed_length;
  if (exponent >= 0)
    fixed_length = n + exponent;
  else if (n + exponent > 0)
    fixed_length = n + 1;
  else
    fixed_length = 2 - (n + exponent) + n;

  if (fixed_length <= scientific_length) {
    if (exponent >= 0) {
      // A whole number in fixed notation is written exactly, not as its shortest digits.
      if (value >= 1e19) return std::to_chars(out, out + kNumberTextSize, value).ptr;
      write_digits(out, static_cast<std::uint64_t>(value), fixed_length);
    } else if (n + exponent > 0) {
      // The digits one place on, then the whole part moved back in front of the point.
      const int whole = n + exponent;
      write_digits(out + 1, significand, n);
      for (int i = 0; i < whole; ++i) out[i] = out[i + 1];
      out[whole] = '.';
    } else {
      const int zeros = -(n + exponent);
      out[0] = '0';
      out[1] = '.';
      std::memset(out + 2, '0', static_cast<std::size_t>(zeros));
      write_digits(out + 2 + zeros, significand, n);
    }
    return out + fixed_length;
  }
  write_digits(out + 1, significand, n);
  out[0] = out[1];
  char* at = out + 1;
  if (n > 1) {
    *at = '.';
    at += n;
  }
  *at++ = 'e';
  *at++ = scientific_exponent < 0 ? '-' : '+';
  int e = std::abs(scientific_exponent);
  if (exponent_digits == 3) {
    *at++ = static_cast<char>('0' + e / 100);
    e %= 100;
  }
  *at++ = static_cast<char>('0' + e / 10);
  *at++ = static_cast<char>('0' + e % 10);
  return at;
}

}  // namespace zelk::analysis
