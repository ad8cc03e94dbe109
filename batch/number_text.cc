#include "batch/number_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The digits come from fmt's Dragonbox, the same shortest and nearest digits as
// std::to_chars's, compiled here from its headers so that nothing links against it. The full
// table of powers (10 KB) spares a multiplication per number over the compressed one.
#define FMT_HEADER_ONLY
#define FMT_USE_FULL_CACHE_DRAGONBOX 1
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

// Eight digits of n < 10^8, leading zeros and all, as the bytes of a little-endian word:
// each step splits every lane of the word in two at once (four digits, then two, then one).
[[gnu::always_inline]] inline std::uint64_t eight_digits(std::uint32_t n) {
  const std::uint64_t fours = n / 10000 | static_cast<std::uint64_t>(n % 10000) << 32;
  const std::uint64_t hundreds = (fours * 5243) >> 19 & 0x0000007F0000007FULL;  // lanes / 100
  const std::uint64_t twos = hundreds | (fours - hundreds * 100) << 16;
  const std::uint64_t tens = (twos * 103) >> 10 & 0x000F000F000F000FULL;  // lanes / 10
  return (tens | (twos - tens * 10) << 8) + 0x3030303030303030ULL;
}

// Sixteen digits, leading zeros and all, to be stored whole: in a vector register where the
// machine has SSE2, in two words otherwise.
#if defined(__SSE2__)
struct Sixteen {
  __m128i bytes;
  void store(char* at) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bytes); }
  std::uint64_t first_word() const { return static_cast<std::uint64_t>(_mm_cvtsi128_si64(bytes)); }
};

// Each group of four digits v stands in four 16-bit lanes as 4v; one multiplication keeping
// the high half and a second (a shift per lane) give v / 1000, v / 100, v / 10 and v, exact
// below 10^4; a digit is each of those less ten times the one before it.
[[gnu::always_inline]] inline Sixteen sixteen_of(std::uint32_t high, std::uint32_t low) {
  auto lanes = [](std::uint32_t eight) {
    const __m128i pair = _mm_cvtsi32_si128(static_cast<int>(eight / 10000 | eight % 10000 << 16));
    const __m128i twice = _mm_unpacklo_epi16(pair, pair);
    return _mm_slli_epi16(_mm_unpacklo_epi32(twice, twice), 2);
  };
  const __m128i divisors = _mm_setr_epi16(8389, 5243, 3277, -32768, 8389, 5243, 3277, -32768);
  const __m128i shifts = _mm_setr_epi16(128, 2048, -32768, -32768, 128, 2048, -32768, -32768);
  auto digits = [&](__m128i fours) {
    const __m128i quotients = _mm_mulhi_epu16(_mm_mulhi_epu16(fours, divisors), shifts);
    return _mm_sub_epi16(quotients,
                         _mm_mullo_epi16(_mm_slli_epi64(quotients, 16), _mm_set1_epi16(10)));
  };
  return {
      _mm_add_epi8(_mm_packus_epi16(digits(lanes(high)), digits(lanes(low))), _mm_set1_epi8('0'))};
}
#else
struct Sixteen {
  std::uint64_t words[2];
  void store(char* at) const { std::memcpy(at, words, 16); }
  std::uint64_t first_word() const { return words[0]; }
};

[[gnu::always_inline]] inline Sixteen sixteen_of(std::uint32_t high, std::uint32_t low) {
  return {{eight_digits(high), eight_digits(low)}};
}
#endif

// The text of a positive finite `value` whose shortest digits are known: value is
// significand * 10^exponent.
char* decimal_text(char* out, double value, std::uint64_t significand, int exponent) {
  const int n = digit_count(significand);
  const int scientific_exponent = exponent + n - 1;

  // Most numbers written have a fraction and no more than three zeros after the point, or
  // fewer than eight digits before it: the fixed notation is the shorter. Scaled to
  // seventeen digits, the significant ones first and zeros after them, their digits are the
  // first and sixteen more, stored whole where they belong: no branch hangs on how many they
  // are, and nothing is read back from a store just made.
  if (std::endian::native == std::endian::little && exponent < 0 &&
      scientific_exponent >= (n > 1 ? -4 : -3) && scientific_exponent < 7) {
    const std::uint64_t scaled = significand * kPowers[17 - n];
    const std::uint64_t high = scaled / 100000000;  // the first nine digits
    const auto nine = static_cast<std::uint32_t>(high);
    const char first = static_cast<char>('0' + nine / 100000000);
    const Sixteen rest =
        sixteen_of(nine % 100000000, static_cast<std::uint32_t>(scaled - high * 100000000));
    if (scientific_exponent >= 0) {
      // The digits after the first one place on, past the point; then the first eight bytes
      // again: the whole part, the point and the fraction's first digits.
      const int whole = scientific_exponent + 1;  // 1 to 7, and below n
      rest.store(out + 2);
      const std::uint64_t digits = static_cast<unsigned char>(first) | rest.first_word() << 8;
      const std::uint64_t whole_mask = (std::uint64_t{1} << (8 * whole)) - 1;
      const std::uint64_t head = (digits & whole_mask) | std::uint64_t{'.'} << (8 * whole) |
                                 (digits << 8 & ~whole_mask << 8);
      std::memcpy(out, &head, 8);
      return out + n + 1;
    }
    const int zeros = -scientific_exponent - 1;
    std::memcpy(out, "0.000000", 8);
    char* at = out + 2 + zeros;
    *at = first;
    rest.store(at + 1);
    return at + n;
  }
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

}  // namespace

// Flattened: Dragonbox inlined here, where it is scheduled with the layout.
[[gnu::flatten]] char* shortest_number_text(char* out, double value) {
  if (!std::isfinite(value) || value == 0)
    return std::to_chars(out, out + kNumberTextSize, value).ptr;
  *out = '-';
  out += std::signbit(value) ? 1 : 0;
  value = std::fabs(value);
  const auto decimal = fmt::detail::dragonbox::to_decimal(value);
  return decimal_text(out, value, decimal.significand, decimal.exponent);
}

namespace detail {

SixteenDigits sixteen_digits(std::uint32_t high, std::uint32_t low) {
  char bytes[16];
  sixteen_of(high, low).store(bytes);
  SixteenDigits d;
  std::memcpy(&d.first, bytes, 8);
  std::memcpy(&d.last, bytes + 8, 8);
  return d;
}

SixteenDigits sixteen_digits_portable(std::uint32_t high, std::uint32_t low) {
  return {eight_digits(high), eight_digits(low)};
}

}  // namespace detail

}  // namespace zelk::analysis
