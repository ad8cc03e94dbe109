/*
 * Words the messages about estimates that fall outside their model life table, and the names of
 * the table sets. Both messages about an estimate are built by outside_text, once for the estimate
 * itself and once for each end of its confidence interval. An empty string means there is nothing
 * to report.
 */
#include "analysis/table_message.h"

#include <cstdio>

#include "analysis/columns.h"

namespace zelk::analysis {

namespace {

// The format must take exactly one double; text beyond 31 characters is cut.
std::string figure(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// "SUBJECT is below the lowest mortality of the SOUTH table (level 25, q(1) 0.02486)".
std::string outside_text(std::string subject, int family, int group, const AgeGroupEstimate& a,
                         TableSet set) {
  // Every placement other than above_table is worded as below, so callers must first rule out
  // in_table.
  const bool above = a.placement == Placement::above_table;
  const std::string q = "q(" + std::to_string(exact_age(group)) + ")";
  std::string text = subject + (above ? " is above the highest" : " is below the lowest") +
                     " mortality of the " + std::string(family_name(family)) + " table";
  if (set == TableSet::extended) text += " of the extended set";
  // Only Coale-Demeny families in the 1983 set are counted in levels. The same end value of 25
  // reads "level 25" there and "e0 25" for another family or set.
  const bool level = set == TableSet::y1983 && family >= kFirstCoaleDemeny;
  text += " (" + std::string(level ? "level " : "e0 ") + figure("%g", a.table_end_level) + ", " +
          q + " " + figure("%.5f", a.table_end_q) + ")";
  return text;
}

}  // namespace

std::string outside_table_message(int family, int group, const AgeGroupEstimate& a, TableSet set) {
  if (a.placement == Placement::in_table) return {};
  return outside_text("q(" + std::to_string(exact_age(group)) + ")", family, group, a, set);
}

std::string interval_ends_message(int family, int group, const AgeGroupEstimate& a,
                                  const EstimateError& error, double confidence, TableSet set) {
  std::string text;
  const std::string q = "q(" + std::to_string(exact_age(group)) + ")";
  // An end is reported only when the estimate has not already implied it. The subject closes with
  // a comma because outside_text continues the sentence: at 0.95 confidence, "the lower end of its
  // 95% interval, q(5) 0.02000, is below the lowest ...".
  auto add = [&](const AgeGroupEstimate& end, Placement implied, const char* which) {
    // An estimate below its table has its lower end below it too, and one above its upper.
    if (end.placement == Placement::in_table || a.placement == implied) return;
    if (!text.empty()) text += "; ";
    text +=
        outside_text(std::string("the ") + which + " end of its " + figure("%g", 100 * confidence) +
                         "% interval, " + q + " " + figure("%.5f", end.q) + ",",
                     family, group, end, set);
  };
  add(error.lower, Placement::below_table, "lower");
  add(error.upper, Placement::above_table, "upper");
  return text;
}

std::string table_set_text(TableSet set, double first_e0, double last_e0) {
  if (set == TableSet::y1983)
    return "the 1983 set (Coale-Demeny levels 1 to 25, Tessaravendill e0 35 to 75)";
  return "the extended set (e0 " + figure("%g", first_e0) + " to " + figure("%g", last_e0) + ")";
}

std::string table_set_text(const TableSetDescription& d) {
  // The 1983 wording has fixed ranges and ignores the two zeros; the extended set needs a filled
  // e0 list, whose first and last entries are shown.
  return d.e0.empty() ? table_set_text(d.set, 0, 0)
                      : table_set_text(d.set, d.e0.front(), d.e0.back());
}

}  // namespace zelk::analysis
