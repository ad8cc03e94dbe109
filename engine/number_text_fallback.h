#pragma once
// The conversions of number_text.h for a standard library that lacks them: fast_float reads,
// Dragonbox gives the shortest digits and these lines lay them out as std::to_chars does.
// Included by number_text.cc only where needed, and by its test, which holds them to the
// library's own.
#include <dragonbox/dragonbox.h>
#include <fast_float/fast_float.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/number_text.h"

namespace zelk::number_text_fallback {

namespace detail {

// Whether the digits before any exponent include one that is not 0.
inline bool nonzero_digits(const char* first, const char* end) {
  for (const char* p = first; p != end && *p != 'e' && *p != 'E'; ++p)
    if (*p >= '1' && *p <= '9') return true;
  return false;
}

inline char* put_text(char* first, char* last, const char* text) {
  const std::size_t size = std::strlen(text);
  if (static_cast<std::size_t>(last - first) < size) return last;
  std::memcpy(first, text, size);
  return first + size;
}

// The whole number `value` (at least 2^53, below 2^117) in decimal: the digits a fixed text
// shows, which std::to_chars gives exactly rather than as the shortest digits padded with 0.
inline int exact_integer_digits(double value, char* digits) {
  const std::uint64_t bits = bits_of(value);
  unsigned __int128 n = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  n <<= static_cast<int>((bits >> 52) & 0x7FF) - 1075;
  char reversed[40];
  int size = 0;
  for (; n != 0; n /= 10) reversed[size++] = static_cast<char>('0' + static_cast<int>(n % 10));
  for (int i = 0; i < size; ++i) digits[i] = reversed[size - 1 - i];
  return size;
}

// The digits `digits` (`count` of them) times 10^exponent, as std::to_chars lays them out.
inline char* lay_out(char* first, char* last, double value, const char* digits, int count,
                     int exponent) {
  const int scientific_exponent = exponent + count - 1;
  const int exponent_size = std::abs(scientific_exponent) >= 100 ? 3 : 2;
  const int scientific_size = count + (count > 1 ? 1 : 0) + 2 + exponent_size;
  const int fixed_size = exponent >= 0              ? count + exponent
                         : scientific_exponent >= 0 ? count + 1
                                                    : count + 1 - scientific_exponent;
  char text[40];
  int size = 0;
  if (fixed_size <= scientific_size) {
    if (exponent >= 0 && std::fabs(value) >= 0x1p53) {
      size = exact_integer_digits(std::fabs(value), text);
    } else if (exponent >= 0) {
      std::memcpy(text, digits, count);
      std::memset(text + count, '0', exponent);
      size = count + exponent;
    } else if (scientific_exponent >= 0) {
      std::memcpy(text, digits, scientific_exponent + 1);
      text[scientific_exponent + 1] = '.';
      std::memcpy(text + scientific_exponent + 2, digits + scientific_exponent + 1,
                  count - scientific_exponent - 1);
      size = count + 1;
    } else {
      text[0] = '0';
      text[1] = '.';
      std::memset(text + 2, '0', -scientific_exponent - 1);
      std::memcpy(text + 1 - scientific_exponent, digits, count);
      size = fixed_size;
    }
  } else {
    text[size++] = digits[0];
    if (count > 1) {
      text[size++] = '.';
      std::memcpy(text + size, digits + 1, count - 1);
      size += count - 1;
    }
    size += std::snprintf(text + size, sizeof text - size, "e%c%02d",
                          scientific_exponent < 0 ? '-' : '+', std::abs(scientific_exponent));
  }
  if (last - first < size) return last;
  std::memcpy(first, text, size);
  return first + size;
}

}  // namespace detail

inline NumberRead read_double(const char* first, const char* last, double& value) {
  double read = 0;
  const auto result = fast_float::from_chars(first, last, read, fast_float::chars_format::general);
  if (result.ec != std::errc()) return {result.ptr, result.ec};
  // fast_float rounds a number out of range to infinity or 0; std::from_chars refuses it.
  const bool infinite_text = result.ptr - first >= 3 && (first[0] == 'i' || first[0] == 'I' ||
                                                         first[1] == 'i' || first[1] == 'I');
  if ((std::isinf(read) && !infinite_text) ||
      (read == 0 && detail::nonzero_digits(first, result.ptr)))
    return {result.ptr, std::errc::result_out_of_range};
  value = read;
  return {result.ptr, std::errc()};
}

inline char* write_double(char* first, char* last, double value) {
  const bool negative = std::signbit(value);
  if (negative && first != last) *first++ = '-';
  if (std::isnan(value)) return detail::put_text(first, last, "nan");
  if (std::isinf(value)) return detail::put_text(first, last, "inf");
  if (value == 0) return detail::put_text(first, last, "0");
  const auto decimal = jkj::dragonbox::to_decimal(std::fabs(value));
  char digits[20];
  int count = 0;
  char reversed[20];
  for (std::uint64_t s = decimal.significand; s != 0; s /= 10)
    reversed[count++] = static_cast<char>('0' + s % 10);
  for (int i = 0; i < count; ++i) digits[i] = reversed[count - 1 - i];
  return detail::lay_out(first, last, value, digits, count, decimal.exponent);
}

inline char* write_double(char* first, char* last, double value, Figures form, int precision) {
  char text[400];
  const int size = std::snprintf(text, sizeof text, form == Figures::general ? "%.*g" : "%.*f",
                                 precision, value);
  if (size < 0 || size >= static_cast<int>(sizeof text) || last - first < size) return last;
  std::memcpy(first, text, static_cast<std::size_t>(size));
  return first + size;
}

}  // namespace zelk::number_text_fallback
