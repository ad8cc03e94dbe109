#pragma once
// The age group of a tidy table's row as census and survey tables write it: "15-19",
// "15 - 19", "15–19", "15 to 19", a survey's code 1 to 7, or a row of ages outside 15-49
// (10-14, 50-54, 50+, a total) that has no place among the seven groups.
#include <string>
#include <string_view>

namespace zelk::analysis {

struct AgeGroupText {
  enum class Kind { group, code, outside, unknown };
  Kind kind = Kind::unknown;
  int group = 0;  // 1..7 for a group or a code
  // For a row outside 15-49: its ages as a label ("10-14", "50+", "total").
  std::string label;
};

AgeGroupText read_age_group_text(std::string_view text);

}  // namespace zelk::analysis
