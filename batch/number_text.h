#pragma once
// The shortest text of a double that reads back to the same double, exactly as
// std::to_chars writes it, at a fraction of its cost: the estimates' files are mostly such
// numbers.
#include <cstddef>
#include <cstdint>

namespace zelk::analysis {

// Room enough for any double, and for the scratch the writing may leave after its end.
inline constexpr std::size_t kNumberTextSize = 40;

// Writes `value` at `out` and returns the end; the kNumberTextSize bytes from `out` may all
// be written. Fixed notation or scientific, whichever is
// shorter (fixed on a tie), as std::to_chars(first, last, value) does.
char* shortest_number_text(char* out, double value);

namespace detail {

// The sixteen digits of high * 10^8 + low (each below 10^8), leading zeros and all, as the
// bytes of two little-endian words, the first digit lowest: with vector instructions where
// the machine has them, and the portable way, which the tests hold it to.
struct SixteenDigits {
  std::uint64_t first;  // digits 1 to 8
  std::uint64_t last;   // digits 9 to 16
};
SixteenDigits sixteen_digits(std::uint32_t high, std::uint32_t low);
SixteenDigits sixteen_digits_portable(std::uint32_t high, std::uint32_t low);

}  // namespace detail

}  // namespace zelk::analysis
