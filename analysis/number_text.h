#pragma once
// The shortest text of a double that reads back to the same double, exactly as
// std::to_chars writes it, at a fraction of its cost: the estimates' files are mostly such
// numbers.
#include <cstddef>

namespace zelk::analysis {

// Room enough for any double, and for the scratch the writing may leave after its end.
inline constexpr std::size_t kNumberTextSize = 40;

// Writes `value` at `out` and returns the end; the kNumberTextSize bytes from `out` may all
// be written. Fixed notation or scientific, whichever is
// shorter (fixed on a tie), as std::to_chars(first, last, value) does.
char* shortest_number_text(char* out, double value);

}  // namespace zelk::analysis
