#include "analysis/table_message.h"

#include <cstdio>

#include "analysis/columns.h"

namespace zelk::analysis {

namespace {

std::string figure(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string outside_table_message(int family, int group, const AgeGroupEstimate& a, TableSet set) {
  if (a.placement == Placement::in_table) return {};
  const bool above = a.placement == Placement::above_table;
  const std::string q = "q(" + std::to_string(exact_age(group)) + ")";
  std::string text = q + (above ? " is above the highest" : " is below the lowest") +
                     " mortality of the " + std::string(family_name(family)) + " table";
  if (set == TableSet::extended) text += " of the extended set";
  const bool level = set == TableSet::y1983 && family >= kFirstCoaleDemeny;
  text += " (" + std::string(level ? "level " : "e0 ") + figure("%g", a.table_end_level) + ", " +
          q + " " + figure("%.5f", a.table_end_q) + ")";
  return text;
}

std::string table_set_text(TableSet set, double first_e0, double last_e0) {
  if (set == TableSet::y1983)
    return "the 1983 set (Coale-Demeny levels 1 to 25, Tessaravendill e0 35 to 75)";
  return "the extended set (e0 " + figure("%g", first_e0) + " to " + figure("%g", last_e0) + ")";
}

std::string table_set_text(const TableSetDescription& d) {
  return d.e0.empty() ? table_set_text(d.set, 0, 0)
                      : table_set_text(d.set, d.e0.front(), d.e0.back());
}

}  // namespace zelk::analysis
