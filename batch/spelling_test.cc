/*
 * Tests the spelling rules from the bottom up: the distance itself, the limit put on it, and the
 * refusal of a column that builds on both. Each test walks a table of cases and prints the names
 * concerned when one fails.
 */
#include "batch/spelling.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace zelk::analysis {
namespace {

TEST(EditDistance, CountsInsertionsDeletionsSubstitutionsAndSwaps) {
  struct Case {
    const char* a;
    const char* b;
    int distance;
  };
  // Case costs nothing, and a swap of neighbours costs 1 where substitutions would make it 2.
  // "surviving" and "survivors" share "surviv" and differ in the three letters after it.
  const Case cases[] = {
      {"mean_age", "mean_age", 0},
      {"MEAN_AGE", "mean_age", 0},
      {"mean_agee", "mean_age", 1},
      {"titel", "title", 1},
      {"womne", "women", 1},
      {"sexe", "sex", 1},
      {"proportion_ded", "proportion_dead", 1},
      {"ceb", "", 3},
      {"", "", 0},
      {"region", "women", 5},
      {"yaer", "year", 1},
      {"surviving", "survivors", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(edit_distance(c.a, c.b), c.distance) << c.a << " / " << c.b;
    // The two names play different parts in the table, rows and columns, so the reverse call
    // checks that the result does not depend on which comes first: "ceb" to nothing is 3
    // deletions, the way back 3 insertions.
    EXPECT_EQ(edit_distance(c.b, c.a), c.distance) << c.b << " / " << c.a;
  }
}

TEST(Resembles, TellsMisspeltColumnsFromIdentifiers) {
  struct Case {
    const char* name;
    const char* known;
    bool resembles;
  };
  // "ea" is two insertions from "dead", but a known name of up to 4 letters allows one edit; "dea"
  // needs just one.
  const Case cases[] = {
      {"mean_agee", "mean_age", true},
      {"titel", "title", true},
      {"womne", "women", true},
      {"sexe", "sex", true},
      {"proportion_ded", "proportion_dead", true},
      {"mean_age", "mean_age", false},  // the name itself is no misspelling
      {"region", "women", false},
      {"ea", "dead", false},  // short names: one edit only
      {"cd", "ceb", false},
      {"dea", "dead", true},
  };
  for (const Case& c : cases) EXPECT_EQ(resembles(c.name, c.known), c.resembles) << c.name;
}

// The names census and survey tables give their identifier columns are none refused; names
// within the rule, long enough, and no likelier word are.
TEST(MisspeltColumn, RefusesOnlyLongNamesThatAreNoLikelierWord) {
  const std::vector<std::string_view> known = {"age_group",
                                               "month",
                                               "year",
                                               "sex",
                                               "mean_age",
                                               "title",
                                               "deft",
                                               "date",
                                               "cmc",
                                               "women",
                                               "ceb",
                                               "surviving",
                                               "dead",
                                               "parity",
                                               "proportion_dead",
                                               "average_surviving"};
  // Each name is tried against every known column, as a near miss with any one would refuse it.
  // "dept" is one edit from "deft" and "tile" one from "title", but both are under 5 letters;
  // "years" and "parish" are long enough and near "year" and "parity", and pass as common words.
  for (const char* name :
       {"dept", "head", "men", "when", "parish", "years", "tile", "region", "district", "province",
        "county", "round", "wave", "source", "survey", "country", "iso3", "area", "urban"})
    for (std::string_view k : known) EXPECT_FALSE(misspelt_column(name, k)) << name << " / " << k;
  struct Case {
    const char* name;
    const char* known;
  };
  // "mean_age_at_birth" and "Age_Group_Code" are more than two edits away and are refused because
  // they continue a known compound name; the others are within the limit of edits.
  const Case refused[] = {{"mean_agee", "mean_age"},
                          {"titel", "title"},
                          {"womne", "women"},
                          {"proportion_ded", "proportion_dead"},
                          {"mean_age_at_birth", "mean_age"},
                          {"Age_Group_Code", "age_group"},
                          {"survivng", "surviving"}};
  for (const Case& c : refused) EXPECT_TRUE(misspelt_column(c.name, c.known)) << c.name;
  EXPECT_FALSE(misspelt_column("mean_age", "mean_age"));
  EXPECT_FALSE(misspelt_column("yearly", "year"));  // a short known name takes one edit only
}

}  // namespace
}  // namespace zelk::analysis
