#pragma once
// How near one column name is to another, for telling a misspelt column from an identifier.
#include <string_view>

namespace zelk::analysis {

// The number of single-letter insertions, deletions, substitutions and swaps of two
// neighbouring letters that turn one name into the other, letters taken without their case.
int edit_distance(std::string_view a, std::string_view b);

// Whether `name` looks like a misspelling of `known`: within two edits, or within one when
// `known` is as short as "sex" or "dead", whose two-edit neighbours are mostly other words.
bool resembles(std::string_view name, std::string_view known);

// Whether a column `name` is to be refused as a misspelling of the known column `known`:
// it resembles it, is at least 5 letters long (shorter names are mostly other words: dept,
// head, men), and is no word an identifier is likelier to be (parish, years, county); or it
// is `known` of two or more words with more after it ("mean_age_at_birth").
bool misspelt_column(std::string_view name, std::string_view known);

}  // namespace zelk::analysis
