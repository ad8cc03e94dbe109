#include "batch/table_message.h"

#include <charconv>
#include <utility>

#include "batch/text.h"
#include "engine/number_text.h"
#include "engine/vocabulary.h"

namespace zelk::analysis {

namespace {

// printf's "%g" (six significant digits) and "%.5f", by std::to_chars, which writes the same
// text for them at a fraction of the cost.
enum class Figure { six_digits, five_decimals };

void add_figure(std::string& text, Figure form, double value) {
  char digits[400];  // "%.5f" of the largest double, from a table file gone wrong, included
  char* end = form == Figure::six_digits
                  ? write_double(digits, digits + sizeof digits, value, Figures::general, 6)
                  : write_double(digits, digits + sizeof digits, value, Figures::fixed, 5);
  text.append(digits, end);
}

std::string figure(Figure form, double value) {
  std::string text;
  add_figure(text, form, value);
  return text;
}

// "SUBJECT is below the lowest mortality of the SOUTH table (level 25, q(1) 0.02486)".
std::string outside_text(std::string subject, int family, int group, const AgeGroupEstimate& a,
                         TableSet set) {
  const bool above = a.placement == Placement::above_table;
  std::string text = std::move(subject);
  text += above ? " is above the highest" : " is below the lowest";
  text += " mortality of the ";
  text += vocabulary::family(family).token;
  text += " table";
  if (set == TableSet::extended) text += " of the extended set";
  const bool level = set == TableSet::y1983 && family >= kFirstCoaleDemeny;
  text += level ? " (level " : " (e0 ";
  add_figure(text, Figure::six_digits, a.table_end_level);
  text += ", q(";
  text += std::to_string(exact_age(group));
  text += ") ";
  add_figure(text, Figure::five_decimals, a.table_end_q);
  text += ')';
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
  auto add = [&](const AgeGroupEstimate& end, Placement implied, const char* which) {
    // An estimate below its table has its lower end below it too, and one above its upper.
    if (end.placement == Placement::in_table || a.placement == implied) return;
    if (!text.empty()) text += "; ";
    std::string subject = std::string("the ") + which + " end of its ";
    add_figure(subject, Figure::six_digits, 100 * confidence);
    subject += "% interval, " + q + " ";
    add_figure(subject, Figure::five_decimals, end.q);
    subject += ',';
    text += outside_text(std::move(subject), family, group, end, set);
  };
  add(error.lower, Placement::below_table, "lower");
  add(error.upper, Placement::above_table, "upper");
  return text;
}

std::string table_set_text(TableSet set, double first_e0, double last_e0) {
  if (set == TableSet::y1983)
    return "the 1983 set (" + std::string(table_set_names(set).rows) + ")";
  return "the extended set (e0 " + figure(Figure::six_digits, first_e0) + " to " +
         figure(Figure::six_digits, last_e0) + ")";
}

std::string table_set_text(const TableSetDescription& d) {
  std::string text =
      d.e0.empty() ? table_set_text(d.set, 0, 0) : table_set_text(d.set, d.e0.front(), d.e0.back());
  // Who reads the chart or the page must see that its both-sexes tables are not as shipped.
  if (d.srb) {
    std::string ratio;
    append_number(ratio, *d.srb);
    text += ", both sexes combined from the male and female tables at " + ratio +
            " boys to a girl at birth";
  }
  return text;
}

}  // namespace zelk::analysis
