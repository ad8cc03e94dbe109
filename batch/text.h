#pragma once
// Small text helpers of the analysis part.
#include <string>
#include <string_view>
#include <vector>

namespace zelk::analysis {

// Without blanks and tabs at either end.
std::string_view trim_blanks(std::string_view text);
// The parts of a list ("a, b,c" by ','), each without its blanks; an empty part stays.
std::vector<std::string> split_trimmed(std::string_view text, char by);
// Equal when the letters a to z are taken without their case.
bool equal_ignoring_case(std::string_view a, std::string_view b);
bool ends_with_ignoring_case(std::string_view text, std::string_view ending);
bool valid_utf8(std::string_view text);
// Appends the shortest text that reads back to the same double.
void append_number(std::string& out, double value);
// 1..7 for "15-19" .. "45-49" (blanks around allowed); 0 for anything else.
int age_group_of(std::string_view label);
// 1..9 for a family's token or heading ("LATIN_AM", "latin am"); 0 for anything else.
int family_named(std::string_view name);

}  // namespace zelk::analysis
