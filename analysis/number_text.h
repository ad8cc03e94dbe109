#pragma once
// The shortest text of a double that reads back to the same double, exactly as
// std::to_chars writes it, at a fraction of its cost: the estimates' files are mostly such
// numbers.
#include <cstddef>

namespace zelk::analysis {

// Room enough for any double.
inline constexpr std::size_t kNumberTextSize = 32;

// Writes `value` at `out` and returns the end. Fixed notation or scientific, whichever is
// shorter (fixed on a tie), as std::to_chars(first, last, value) does.
char* shortest_number_text(char* out, double value);

}  // namespace zelk::analysis
