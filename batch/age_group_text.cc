#include "batch/age_group_text.h"

#include <cctype>

#include "batch/text.h"
#include "engine/vocabulary.h"

namespace zelk::analysis {

namespace {

// The digits at the front of `text`, taken off it; -1 when there are none.
int take_number(std::string_view& text) {
  int value = -1;
  while (!text.empty() && std::isdigit(static_cast<unsigned char>(text.front())) && value < 1000) {
    value = (value < 0 ? 0 : value * 10) + (text.front() - '0');
    text.remove_prefix(1);
  }
  return value;
}

// Takes a separator of a span of ages off the front: "-", an en or em dash, or "to",
// blanks around.
bool take_separator(std::string_view& text) {
  text = trim_blanks(text);
  for (std::string_view dash : {"-", "\u2013", "\u2014", "to ", "TO ", "To "}) {
    if (text.substr(0, dash.size()) == dash) {
      text = trim_blanks(text.substr(dash.size()));
      return true;
    }
  }
  return false;
}

bool is_total_word(std::string_view text) {
  for (std::string_view word : {"total", "all", "all ages", "all_ages", "all women", "tot"})
    if (equal_ignoring_case(text, word)) return true;
  return false;
}

}  // namespace

AgeGroupText read_age_group_text(std::string_view text) {
  text = trim_blanks(text);
  AgeGroupText read;
  if (is_total_word(text)) {
    read.kind = AgeGroupText::Kind::outside;
    read.label = "total";
    return read;
  }
  std::string_view rest = text;
  const int lower = take_number(rest);
  if (lower < 0) return read;
  if (rest.empty()) {  // a code
    if (lower >= 1 && lower <= kAgeGroups) {
      read.kind = AgeGroupText::Kind::code;
      read.group = lower;
    }
    return read;
  }
  if (trim_blanks(rest) == "+") {
    if (lower >= 50) {
      read.kind = AgeGroupText::Kind::outside;
      read.label = std::to_string(lower) + "+";
    }
    return read;
  }
  if (!take_separator(rest)) return read;
  const int upper = take_number(rest);
  if (upper < lower || !trim_blanks(rest).empty()) return read;
  for (int g = 1; g <= kAgeGroups; ++g) {
    const vocabulary::AgeGroup& group = vocabulary::age_group(g);
    if (group.lower == lower && group.upper == upper) {
      read.kind = AgeGroupText::Kind::group;
      read.group = g;
      return read;
    }
  }
  // Below 15, from 50, or spanning the whole of 15-49: ages the estimation has no place for.
  const int first = vocabulary::age_group(1).lower, last = vocabulary::age_group(kAgeGroups).upper;
  if (upper < first || lower > last || (lower <= first && upper >= last)) {
    read.kind = AgeGroupText::Kind::outside;
    read.label = std::to_string(lower) + "-" + std::to_string(upper);
  }
  return read;
}

}  // namespace zelk::analysis
