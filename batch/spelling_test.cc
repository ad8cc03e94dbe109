#include "batch/spelling.h"

#include <gtest/gtest.h>

namespace zelk::analysis {
namespace {

TEST(EditDistance, CountsInsertionsDeletionsSubstitutionsAndSwaps) {
  struct Case {
    const char* a;
    const char* b;
    int distance;
  };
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
    EXPECT_EQ(edit_distance(c.b, c.a), c.distance) << c.b << " / " << c.a;
  }
}

TEST(Resembles, TellsMisspeltColumnsFromIdentifiers) {
  struct Case {
    const char* name;
    const char* known;
    bool resembles;
  };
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

}  // namespace
}  // namespace zelk::analysis
