/*
 * Measures how far apart two column names are and decides whether one is a slip for the other.
 * misspelt_column first looks for a known compound name with more after it; otherwise it asks
 * resembles, which sets a limit on edit_distance, and then lets short names and common words pass.
 */
#include "batch/spelling.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "batch/text.h"

namespace zelk::analysis {

namespace {

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

int edit_distance(std::string_view a, std::string_view b) {
  // Three rows of the optimal string alignment table: two back for a swap.
  const std::size_t n = b.size();
  std::vector<int> before(n + 1), previous(n + 1), current(n + 1);
  // Making the first j letters of `b` from nothing takes j insertions.
  for (std::size_t j = 0; j <= n; ++j) previous[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= n; ++j) {
      const bool same = lower(a[i - 1]) == lower(b[j - 1]);
      current[j] =
          std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
      // The last two letters crossed, as in "womne" for "women", cost one edit on top of the table
      // two rows and columns back, where two substitutions would cost 2.
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) &&
          lower(a[i - 2]) == lower(b[j - 1]))
        current[j] = std::min(current[j], before[j - 2] + 1);
    }
    // Moves each row back by one, leaving the oldest to be overwritten. The last finished row is
    // thus in `previous`, also when `a` is empty.
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[n];
}

namespace {

// Names of identifier columns of census and survey tables that lie near a known column.
constexpr std::string_view kCommonWords[] = {
    "parish", "years",  "county", "country", "round",   "rounds", "wave",   "waves",
    "source", "survey", "region", "regions", "area",    "areas",  "urban",  "rural",
    "state",  "states", "title",  "titles",  "agency",  "zone",   "zones",  "sector",
    "months", "dates",  "stage",  "phase",   "series",  "domain", "place",  "places",
    "parity", "cohort", "period", "census",  "cluster", "strata", "stratum"};

int letters(std::string_view name) {
  return static_cast<int>(std::count_if(name.begin(), name.end(), [](char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
  }));
}

}  // namespace

bool misspelt_column(std::string_view name, std::string_view known) {
  // The size test comes first, so that the separator read at known.size() exists and has something
  // after it.
  if (known.find('_') != std::string_view::npos && name.size() > known.size() + 1 &&
      equal_ignoring_case(name.substr(0, known.size()), known) &&
      (name[known.size()] == '_' || name[known.size()] == ' '))
    return true;
  // Digits and underscores do not count as letters: "iso3" has 3.
  if (!resembles(name, known) || letters(name) < 5) return false;
  return std::none_of(std::begin(kCommonWords), std::end(kCommonWords),
                      [&](std::string_view word) { return equal_ignoring_case(name, word); });
}

bool resembles(std::string_view name, std::string_view known) {
  const int distance = edit_distance(name, known);
  return distance > 0 && distance <= (known.size() <= 4 ? 1 : 2);
}

}  // namespace zelk::analysis
