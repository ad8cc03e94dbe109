/*
 * Cleans, splits, compares and checks text, and turns labels and names into numbers and doubles
 * into text. The functions keep no state between calls. Trimming and comparing return no copies,
 * and the list splitting and the label lookups build on them. A lookup that finds nothing gives 0
 * rather than an error.
 */
#include "batch/text.h"

#include <charconv>

#include "engine/number_text.h"
#include "engine/vocabulary.h"

namespace zelk::analysis {

// The result points into the caller's characters, so it must not outlive them. Line ends are not
// blanks here and stay.
std::string_view trim_blanks(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string> split_trimmed(std::string_view text, char by) {
  std::vector<std::string> parts;
  for (;;) {
    // With no separator left, end is npos and substr takes the whole remainder, so "a,,b" gives
    // three parts and empty text gives one empty part.
    const std::size_t end = text.find(by);
    parts.emplace_back(trim_blanks(text.substr(0, end)));
    if (end == std::string_view::npos) return parts;
    text.remove_prefix(end + 1);
  }
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

bool ends_with_ignoring_case(std::string_view text, std::string_view ending) {
  // The size test must come first, or the unsigned subtraction would wrap.
  return text.size() >= ending.size() &&
         equal_ignoring_case(text.substr(text.size() - ending.size()), ending);
}

bool valid_utf8(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int more;
    unsigned min;
    unsigned code;
    if ((c & 0xE0) == 0xC0) {
      more = 1, min = 0x80, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2, min = 0x800, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      more = 3, min = 0x10000, code = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte sits at i + more, which must lie inside the text.
    if (i + static_cast<std::size_t>(more) >= n) return false;
    for (int k = 1; k <= more; ++k) {
      const auto d = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((d & 0xC0) != 0x80) return false;
      code = (code << 6) | (d & 0x3F);
    }
    // Refuses overlong forms, surrogates and codes past the Unicode range. E2 82 AC gives 0x20AC
    // and passes; C0 80 gives 0, below 0x80, and fails.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

int age_group_of(std::string_view label) {
  label = trim_blanks(label);
  for (int g = 1; g <= kAgeGroups; ++g)
    if (label == vocabulary::age_group(g).label) return g;
  return 0;
}

// Unlike age_group_of, blanks around the name are not trimmed, so they prevent a match.
int family_named(std::string_view name) {
  for (const vocabulary::Family& f : vocabulary::kFamilyNames)
    if (equal_ignoring_case(name, f.token) || equal_ignoring_case(name, f.heading)) return f.number;
  return 0;
}

void append_number(std::string& out, double value) {
  // Made in place: copied from a buffer of its own, the text would be read back right after
  // its bytes were stored one by one, which stalls. Room for the longest,
  // "-2.2250738585072014e-308".
  const std::size_t at = out.size();
  out.resize(at + 24);
  const char* end = write_double(out.data() + at, out.data() + out.size(), value);
  // Cuts the unused room, leaving earlier text in place.
  out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace zelk::analysis
