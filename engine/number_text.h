#pragma once
// The text of doubles, read and written in one place: by the standard library where it has
// the conversions (its feature-test macros say so), else by fast_float for reading and by
// Dragonbox's shortest digits, laid out as std::to_chars lays them out, for writing. Either
// way the bytes are the same, so a build whose library lacks them writes what zelk writes.
#include <bit>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <version>

namespace zelk {

struct NumberRead {
  const char* end;  // past the last character read
  std::errc error;  // as std::from_chars: invalid_argument, result_out_of_range (value kept)
};

// std::from_chars(first, last, value) in its general format: a decimal number, "inf",
// "infinity" or "nan" (any case), a leading '-' but no '+'.
NumberRead read_double(const char* first, const char* last, double& value);

// std::to_chars(first, last, value): the shortest text that reads back to the same double,
// fixed or scientific, whichever is shorter (fixed on a tie). Room for 24 characters is
// always enough.
char* write_double(char* first, char* last, double value);

// std::to_chars with a precision: printf's "%.Pg" (general) or "%.Pf" (fixed).
enum class Figures { general, fixed };
char* write_double(char* first, char* last, double value, Figures form, int precision);

// The bits of a double, by std::bit_cast where the library has it.
inline std::uint64_t bits_of(double value) {
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<std::uint64_t>(value);
#else
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
#endif
}

}  // namespace zelk
