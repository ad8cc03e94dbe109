/*
 * Writes populations and their child mortality estimates as one HTML page, with the style sheet
 * and the SVG charts inside it. HtmlWriter drives the rest through three calls: begin writes the
 * head and keeps the identifier names, population adds a section for one data set, and end closes
 * the document. begin has to come first, because the sections are labelled with the names it kept.
 * A section runs from the facts to the input table, the estimates by family and the chart, and a
 * failed population stops after its message and input. The helpers append to the same string in
 * page order, so moving a call moves its part of the page.
 */
#include "analysis/html_report.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/chart.h"
#include "analysis/chart_input.h"
#include "batch/columns.h"
#include "batch/table_message.h"
#include "engine/estimate.h"
#include "engine/placement.h"
#include "engine/records.h"
#include "engine/vocabulary.h"

namespace zelk::analysis {

using chart::escape_xml;
using vocabulary::Quantity;

// Formats in a field of 40 characters, wide enough for ordinary figures, and then strips the
// padding. The steps after that tidy the bare forms: ".149" becomes "0.149" and "-.05" becomes
// "-0.05".
std::string report_figure(double value, int decimals) {
  std::string s = records::format_real(value, 40, decimals);
  s.erase(0, s.find_first_not_of(' '));
  if (s.starts_with('.')) s.insert(0, "0");
  if (s.starts_with("-.")) s.insert(1, "0");
  // A figure made only of zeros loses its minus, so a tiny negative value rounded to two decimals
  // shows "0.00" and not "-0.00". Any other digit makes the search succeed and keeps the sign.
  if (s.find_first_not_of("-0.") == std::string::npos) s.erase(0, s.starts_with('-') ? 1 : 0);
  return s;
}

// Keeps about the same precision in both scales: 0.1494 shows as "0.149" with per 1 and as "149.4"
// with per 1000. The page's notes speak of 1,000 births whenever per is not 1, so those are the
// two values that fit.
std::string probability_figure(double q, double per) {
  return per == 1 ? report_figure(q, 3) : report_figure(q * per, 1);
}

namespace {

// The class names have to match those the functions below write. The narrow-screen rules place
// cells by position with nth-child, so adding, dropping or reordering a column of the family or
// input table means changing these numbers too. In the family table the interval is the ninth
// cell, after q(5).
constexpr std::string_view kStyle = R"(
:root { color-scheme: light; }
* { box-sizing: border-box; }
body { font-family: "DejaVu Sans", Verdana, Arial, Helvetica, sans-serif; color: #111;
  margin: 0 auto; padding: 1rem; max-width: 80rem; line-height: 1.4; font-size: 15px; }
h1 { font-size: 1.5rem; margin: 0 0 .3rem; }
h2 { font-size: 1.25rem; margin: 0 0 .4rem; border-bottom: 2px solid #333; padding-bottom: .2rem; }
h3 { font-size: 1.05rem; margin: 1.2rem 0 .4rem; }
h4 { font-size: .95rem; margin: 0 0 .3rem; }
p.lead { color: #444; margin: 0 0 1.5rem; }
section.population { margin: 0 0 3rem; }
dl.facts { display: grid; grid-template-columns: max-content 1fr; gap: .1rem 1rem; margin: 0; }
dl.facts dt { font-weight: bold; }
dl.facts dd { margin: 0; overflow-wrap: anywhere; }
h2 { overflow-wrap: anywhere; }
.scroll { overflow-x: auto; -webkit-overflow-scrolling: touch; }
table { border-collapse: collapse; font-variant-numeric: tabular-nums; }
th, td { padding: .15rem .5rem; text-align: right; border-bottom: 1px solid #ddd; white-space: nowrap; }
th { background: #f2f2f2; font-weight: bold; white-space: normal; vertical-align: bottom; }
.family table { font-size: .92em; }
.family th, .family td { padding: .15rem .35rem; }
th:first-child, td:first-child { text-align: left; }
td.outside { color: #8a3b00; font-style: italic; }
td.failed { background: #fde2e2; color: #8a0000; font-weight: bold; outline: 2px solid #b00; }
.families { display: grid; grid-template-columns: repeat(auto-fill, minmax(26rem, 1fr)); gap: 1rem; }
.family { border: 1px solid #ccc; border-radius: 4px; padding: .5rem; min-width: 0; }
figure.chart { margin: 1rem 0 0; }
.panels { display: flex; flex-wrap: wrap; gap: .5rem; align-items: flex-start; }
.panel { min-width: 0; max-width: 100%; }
.panel svg { display: block; max-width: 100%; height: auto; }
figcaption { color: #444; font-size: .9rem; }
figcaption p { margin: .2rem 0 0; }
p.error { border-left: 4px solid #b00; padding: .3rem .6rem; background: #fff4f4; }
p.note { color: #444; font-size: .9rem; }
section.overview { margin: 0 0 2rem; }
table.overview td.status { color: #8a3b00; font-style: italic; }
p.back { margin: 0 0 .4rem; font-size: .85rem; }
table.overview td { white-space: normal; }
@media (max-width: 40rem) {
  body { padding: .5rem; font-size: 14px; }
  /* The input as the family tables fold: the counts first, P(i), S(i) and D(i) under them. */
  .scroll:has(> table.input) { overflow-x: visible; }
  table.input, table.input thead, table.input tbody { display: block; width: 100%; }
  table.input tr { display: grid; grid-template-columns: 5rem repeat(3, minmax(0, 1fr));
    border-bottom: 1px solid #ddd; }
  table.input th, table.input td { border: 0; padding: .05rem .3rem; white-space: normal; }
  table.input tr > :nth-child(1) { grid-area: 1 / 1 / 3 / 2; }
  table.input tr > :nth-child(n+5) { color: #555; font-size: .85em; }
  table.input thead tr { background: #f2f2f2; }
  table.overview th, table.overview td { padding: .15rem .3rem; }
  .families { grid-template-columns: 1fr; }
  /* Each age group in two lines: q(1), 4q1 and q(5) first, the rest under them. */
  .family .scroll { overflow-x: visible; }
  .family table, .family thead, .family tbody { display: block; width: 100%; }
  .family tr { display: grid; grid-template-columns: 3.4rem repeat(3, minmax(0, 1fr));
    border-bottom: 1px solid #ddd; }
  .family th, .family td { border: 0; padding: .05rem .3rem; }
  .family tr > :nth-child(1) { grid-area: 1 / 1; }
  .family tr > :nth-child(2) { grid-area: 2 / 1; }
  .family tr > :nth-child(3) { grid-area: 2 / 2; }
  .family tr > :nth-child(4) { grid-area: 2 / 3; }
  .family tr > :nth-child(5) { grid-area: 2 / 4; }
  .family tr > :nth-child(6) { grid-area: 1 / 2; }
  .family tr > :nth-child(7) { grid-area: 1 / 3; }
  .family tr > :nth-child(8) { grid-area: 1 / 4; }
  .family tr > :nth-child(9) { grid-area: 3 / 2 / 4 / 5; }
  .family tr > :nth-child(n+2):nth-child(-n+5) { color: #555; font-size: .85em; }
  .family thead tr { background: #f2f2f2; }
  .family td.outside { white-space: normal; }
}
@page { margin: 12mm;
  @top-left { content: "Indirect estimates of child mortality"; font-size: 8pt; color: #555; }
  @bottom-right { content: counter(page) " / " counter(pages); font-size: 8pt; color: #555; } }
@media print {
  body { max-width: none; padding: 0; font-size: 8pt; line-height: 1.25; }
  header { display: none; }
  section.population { break-before: page; margin: 0; }
  header + section.population { break-before: auto; }
  section.overview { break-after: page; margin: 0; }
  .overview-chart .panel { width: calc((100% - 4mm) / 5); }
  p.back { display: none; }
  h2 { font-size: 12pt; }
  h3 { font-size: 9.5pt; margin: .7rem 0 .25rem; }
  h4 { font-size: 8.5pt; margin: 0 0 .1rem; }
  h2, h3, h4 { break-after: avoid; }
  .scroll { overflow: visible; }
  .family, .panel, table.input, dl.facts { break-inside: avoid; }
  .families { grid-template-columns: 1fr 1fr; gap: 2mm; }
  .family { padding: 1mm; border-radius: 0; }
  .family table { width: 100%; font-size: 1em; }
  th, td { padding: .05rem .25rem; }
  .family th, .family td { padding: .05rem .2rem; }
  td.outside { white-space: normal; }
  /* Two families to a row leave no room for the intervals: the screen shows them. */
  .family .interval { display: none; }
  th { background: none; }
  p.note, figcaption { font-size: 7.5pt; margin: .3rem 0 0; }
  figure.chart { margin: .5rem 0 0; }
  .panels { gap: 1mm; }
  .panel { width: calc((100% - 2mm) / 3); }
  .panel svg { width: 100%; }
  .panel.legend { width: auto; max-width: 100%; }
}
)";

// What the data set's data type holds, in its records' order.
std::string data_type_words(const vocabulary::DataType& type) {
  std::string words = std::string(vocabulary::names(type.first).words) + ", " +
                      std::string(vocabulary::names(type.second).words);
  // The women come last here, while input_table puts their column first.
  if (type.counts) words += ", " + std::string(vocabulary::names(Quantity::women).words);
  return words;
}

// "95% interval".
std::string interval_name(double confidence) {
  char text[32];
  // %g drops needless zeros: 0.95 gives "95%" and 0.975 gives "97.5%". With at most six
  // significant digits the text fits the 32 bytes, and snprintf would cut it off rather than run
  // over.
  std::snprintf(text, sizeof text, "%g%% interval", 100 * confidence);
  return text;
}

std::string age_label(int group) {
  return std::string(age_group_label(group));
}

// The estimates' figures, named as the chart's points name them.
bool is_measure(std::string_view field) {
  // The names must equal the field names family_table passes to cell. Fields not listed, such as
  // x, P, S and D, get no data-measure attribute.
  for (const std::string_view m : {"q", "t", "reference_date", "q1", "q4_1", "q5", "q5_interval"})
    if (field == m) return true;
  return false;
}

// The attributes that name the figure a cell shows, so that a reader's tools can find it:
// the CSV column, the family, the age group, and for an estimate its population and measure.
std::string names(std::string_view field, int family, int group, std::string_view population) {
  // The population goes into the attribute as it stands, so callers must pass a label already
  // escaped for XML; HtmlWriter::population does that once for all cells of a section.
  std::string out = "data-field=\"" + std::string(field) + "\"";
  // Family 0 stands for no family: the input table passes it, since its figures belong to the
  // population as a whole.
  if (family > 0) out += " data-family=\"" + std::string(family_name(family)) + "\"";
  out += " data-age-group=\"" + age_label(group) + "\"";
  if (is_measure(field)) out += " data-measure=\"" + std::string(field) + "\"";
  return out + " data-population=\"" + std::string(population) + "\"";
}

// The shown text is inserted without escaping, which suits the figures and empty strings passed
// here; free text would have to be escaped by the caller. An empty string gives a cell that still
// names its figure in the attributes.
std::string cell(std::string_view field, int family, int group, std::string_view population,
                 const std::string& shown, bool failed = false) {
  return std::string(failed ? "<td class=\"failed\" " : "<td ") +
         names(field, family, group, population) + ">" + shown + "</td>";
}

std::string outside_cell(std::string_view field, int family, int group, std::string_view population,
                         const AgeGroupEstimate& a, TableSet set) {
  // Every placement but above_table is worded as below, so this may be called only for an estimate
  // that is not in_table; family_table makes that choice.
  const bool above = a.placement == Placement::above_table;
  return "<td class=\"outside\" " + names(field, family, group, population) + " title=\"" +
         escape_xml(outside_table_message(family, group, a, set)) + "\">" +
         (above ? "above" : "below") + "</td>";
}

// Also called for populations that failed, whose codes may be out of range, so month, sex and data
// type are each checked before the vocabulary is asked for their words.
void facts(std::string& out, const Population& p, const PopulationResult& r,
           const std::vector<std::string>& names) {
  out += "<dl class=\"facts\">\n";
  // Stops at the shorter of the two lists, so a population with fewer values than there are names
  // shows just the pairs it has.
  for (std::size_t i = 0; i < names.size() && i < p.identifiers.size(); ++i)
    out += "<dt>" + escape_xml(names[i]) + "</dt><dd class=\"identifier\">" +
           escape_xml(p.identifiers[i]) + "</dd>\n";
  const RunRecord& d = p.data;
  if (vocabulary::is_month(d.month))
    out += "<dt>Enumeration date</dt><dd>" + std::string(vocabulary::month(d.month).name) + " " +
           std::to_string(d.year) + " (" + report_figure(decimal_date(d.month, d.year), 3) +
           ")</dd>\n";
  // An unknown sex is still given a line, unlike an invalid month or data type, whose lines are
  // left out.
  out += "<dt>Children</dt><dd>" +
         std::string(vocabulary::is_sex(d.sex) ? vocabulary::sex(d.sex).words : "not known") +
         "</dd>\n";
  // The mean age shown is the one the estimation used, which may be the default, so there is none
  // to show for a failed population.
  if (!r.failed) {
    out += "<dt>Mean age at maternity</dt><dd>" + report_figure(r.estimation.mean_age, 2) +
           (r.estimation.mean_age_default ? " (not given: the default used)" : "") + "</dd>\n";
  }
  if (vocabulary::is_data_type(d.data_type))
    out += "<dt>Data</dt><dd>type " + std::to_string(d.data_type) + ": " +
           data_type_words(vocabulary::data_type(d.data_type)) + "</dd>\n";
  out += "</dl>\n";
}

// Needs a valid data type, since it looks the type up without checking. For a failed population
// the caller tests that first.
void input_table(std::string& out, const Population& p, const PopulationResult& r,
                 std::string_view population) {
  const RunRecord& d = p.data;
  const vocabulary::DataType& type = vocabulary::data_type(d.data_type);
  // Holds references to rows inside the population's record, not copies, so a column must not
  // outlive p.
  struct InputColumn {
    const vocabulary::QuantityNames& names;
    const Row& row;
  };
  // The women first, as a demographer tabulates them.
  std::vector<InputColumn> columns;
  if (type.counts) columns.push_back({vocabulary::names(Quantity::women), d.women});
  columns.push_back({vocabulary::names(type.first), d.first_row});
  columns.push_back({vocabulary::names(type.second), d.second_row});
  out +=
      "<h3>Input and averages</h3>\n<div class=\"scroll\"><table class=\"input\">\n<thead><tr>"
      "<th>Age of women</th>";
  for (const InputColumn& c : columns) out += "<th>" + std::string(c.names.heading) + "</th>";
  out += "<th>P(i)</th><th>S(i)</th><th>D(i)</th></tr></thead>\n<tbody>\n";
  // A population that failed a check has its averages only when that check came after them,
  // and no proportion dead; the cells its check points at are marked.
  const DataSetFault fault = r.estimation.fault;
  const bool averaged =
      !r.failed || fault == DataSetFault::averages || fault == DataSetFault::mean_age;
  // True if any failed cell has both this age group and this quantity, so a check that points at
  // several cells marks them all.
  auto failed = [&](int g, Quantity q) {
    return std::any_of(r.failed_cells.begin(), r.failed_cells.end(),
                       [&](const FailedCell& c) { return c.group == g && c.quantity == q; });
  };
  for (int g = 1; g <= kAgeGroups; ++g) {
    out += "<tr><td>" + age_label(g) + "</td>";
    // Age groups count from 1 and the rows from 0, hence g - 1. These are the values as given, in
    // their shortest form, whereas the averages after them are rounded to three decimals.
    for (const InputColumn& c : columns)
      out += cell(c.names.column, 0, g, population, chart::shortest(c.row[g - 1]),
                  failed(g, c.names.quantity));
    const Averages& a = r.estimation.averages;
    out += cell("P", 0, g, population, averaged ? report_figure(a.parity[g - 1], 3) : "");
    out += cell("S", 0, g, population, averaged ? report_figure(a.surviving[g - 1], 3) : "");
    // Without children ever born the proportion dead has no denominator, so D(i) stays blank while
    // P(i) and S(i) are still shown.
    const bool childless = r.estimation.childless[static_cast<std::size_t>(g - 1)];
    out += cell("D", 0, g, population,
                r.failed || childless
                    ? ""
                    : report_figure(r.estimation.estimates.proportion_dead[g - 1], 3));
    out += "</tr>\n";
  }
  out += "</tbody></table></div>\n";
}

// "0.149–0.161": the ends of q(5)'s interval as the report rounds figures; an end outside the
// table is named so.
std::string q5_interval_text(const EstimateError& error, double per) {
  // Each end of the interval was placed in the life table by itself, so one can lie inside and the
  // other outside: such an interval reads "0.149–above".
  auto end = [per](const AgeGroupEstimate& placed) {
    if (placed.placement == Placement::in_table) return probability_figure(placed.q5, per);
    return std::string(placed.placement == Placement::above_table ? "above" : "below");
  };
  return end(error.lower) + "–" + end(error.upper);
}

// An age group without children ever born: its row says so, and shows no figure.
void childless_cells(std::string& out, int family, int group, std::string_view population,
                     bool intervals) {
  // Finishes a row the caller has begun: the age and x cells are already there, and this writes
  // the rest and the closing tag. The caller must go straight to the next age group, or the row
  // would be closed twice.
  out += "<td class=\"none\" " + names("q", family, group, population) +
         " title=\"no children ever born in age group " + age_label(group) +
         ": no estimate of its own\">none</td>";
  // Empty cells, not missing ones: the header and the position rules of the style sheet count on a
  // full row.
  for (std::string_view field : {"t", "reference_date", "q1", "q4_1", "q5"})
    out += cell(field, family, group, population, "");
  if (intervals)
    out += "<td class=\"interval\" " + names("q5_interval", family, group, population) + "></td>";
  out += "</tr>\n";
}

// Writes one family's table, a row per age group. The cells of each row must come in the order of
// the header, because nothing but position ties them together.
void family_table(std::string& out, int family, const PopulationResult& r,
                  std::string_view population, double per) {
  const Estimates& e = r.estimation.estimates;
  const TableSet set = r.estimation.table_set;
  out += "<div class=\"family\" data-family=\"" + std::string(family_name(family)) + "\">\n<h4>" +
         std::string(vocabulary::family(family).heading) +
         "</h4>\n<div class=\"scroll\"><table>\n<thead><tr><th>Age</th><th>x</th>"
         "<th>q(x)</th><th>t(x)</th><th>Reference date</th><th>q(1)</th><th>4q1</th>"
         "<th>q(5)</th>";
  // The interval column exists only when errors were computed. The same flag governs the cell in
  // every row below, including rows without children, so header and rows keep the same number of
  // columns.
  if (r.has_errors) out += "<th class=\"interval\">q(5) " + interval_name(r.confidence) + "</th>";
  out += "</tr></thead>\n<tbody>\n";
  for (int g = 1; g <= kAgeGroups; ++g) {
    const AgeGroupEstimate& a = e.at(family, g);
    out += "<tr><td>" + age_label(g) + "</td>";
    out += cell("x", family, g, population, std::to_string(vocabulary::age_group(g).x));
    if (r.estimation.childless[static_cast<std::size_t>(g - 1)]) {
      childless_cells(out, family, g, population, r.has_errors);
      continue;
    }
    // q(x) is shown even when the estimate lies outside the model table, since it does not depend
    // on being placed there; the three measures further on do.
    out += cell("q", family, g, population, probability_figure(a.q, per));
    // Rounded to a tenth before formatting, so round_to_tenth decides how halves go and the
    // formatter merely prints its result.
    out += cell("t", family, g, population, report_figure(round_to_tenth(a.time_reference), 1));
    out += cell("reference_date", family, g, population,
                report_figure(round_to_tenth(a.reference_date), 1));
    // The two arrays run in parallel and follow the header's last three figures: q(1), 4q1, q(5).
    // Index m picks a value and its field name together.
    const double measures[3] = {a.q1, a.q4_1, a.q5};
    const std::string_view fields[3] = {"q1", "q4_1", "q5"};
    for (int m = 0; m < 3; ++m)
      out += a.placement == Placement::in_table
                 ? cell(fields[m], family, g, population, probability_figure(measures[m], per))
                 : outside_cell(fields[m], family, g, population, a, set);
    if (r.has_errors) {
      // An estimate outside the table has no q(5) for an interval to surround, so its cell stays
      // empty but keeps the column.
      if (a.placement == Placement::in_table)
        out += "<td class=\"interval\" " + names("q5_interval", family, g, population) + ">" +
               q5_interval_text(r.error(family, g), per) + "</td>";
      else
        out += "<td class=\"interval\" " + names("q5_interval", family, g, population) + "></td>";
    }
    out += "</tr>\n";
  }
  out += "</tbody></table></div>\n</div>\n";
}

// An empty list means every family is shown, the same convention page_bytes follows.
bool shown(const std::vector<int>& families, int family) {
  return families.empty() || std::find(families.begin(), families.end(), family) != families.end();
}

void estimates_section(std::string& out, const PopulationResult& r, const PageOptions& page,
                       std::string_view population) {
  const std::vector<int>& families = page.families;
  // In the report's order, each model system under its heading, and a heading only above
  // tables of its own.
  std::optional<vocabulary::ModelSystem> open;
  // Walks the fixed order and not the list asked for, so the order of page.families has no effect.
  // The headings rely on the families of one model system standing together in kFamilyOrder; if
  // they were split, a system would get its heading twice.
  for (const int family : kFamilyOrder) {
    if (!shown(families, family)) continue;
    const vocabulary::ModelSystem system = vocabulary::family(family).system;
    // While open is empty it differs from any system, so the first family shown opens a group.
    // Families that are not shown were skipped above and cannot open one.
    if (open != system) {
      const vocabulary::ModelSystemNames names = vocabulary::system_names(system);
      // A new group first closes the grid of the one before, except at the start, when there is
      // none. The last grid is closed after the loop.
      out += std::string(open ? "</div>\n" : "") + "<h3>" + std::string(names.name) + " models (" +
             std::string(names.equations_heading) + " equations)</h3>\n<div class=\"families\">\n";
      open = system;
    }
    family_table(out, family, r, population, page.per);
  }
  if (open) out += "</div>\n";
  // Chooses the wording twice: how q(1), 4q1 and q(5) were obtained, and how the ends of the
  // interval were.
  const bool logit = r.conversion == Conversion::logit;
  out +=
      "<p class=\"note\">q(x): probability of dying by exact age x; t(x): years "
      "before the enumeration to which it refers. ";
  if (logit)
    out += "q(1), 4q1 and q(5) are converted from q(x) by the logit shift from the standard, " +
           escape_xml(logit_standard_text(r.standard_e0)) + ".";
  else
    out +=
        "q(1), 4q1 and q(5) are read from the family's model life table at the level of q(x); "
        "an estimate above the highest or below the lowest mortality of the table has none: "
        "its cells say above or below, and their titles why.";
  // The text says 1,000 whatever per is, so it holds only for the scale of 1000.
  if (page.per != 1) out += " q(x), q(1), 4q1 and q(5) are shown as deaths per 1,000 births.";
  if (r.has_errors)
    out += " The " + interval_name(r.confidence) +
           " of q(5) holds the ends of that of q(x), from its sampling error under simple "
           "random sampling of women times the design factor " +
           report_figure(r.deft, 2) +
           (logit ? ", converted in the same way." : ", read from the same table.");
  out += "</p>\n";
}

// The chart in pieces that flow: a panel to a row on a phone, three to a row printed.
void chart_figure(std::string& out, const chart::Population& population, const PageOptions& page,
                  const std::string& life_tables, const PopulationResult& r) {
  chart::Options options;
  options.families = page.families;
  options.per = page.per;
  options.life_tables = life_tables;
  // Left at its default for conversion by level, so the chart names a standard only when one was
  // used.
  if (r.conversion == Conversion::logit) options.conversion = logit_standard_text(r.standard_e0);
  // The layout takes a list of populations; each section draws its own chart, so the list has one
  // entry here.
  const chart::Pieces pieces = chart::lay_out_pieces({population}, options);
  out += "<figure class=\"chart\">\n<div class=\"panels\">\n";
  for (const chart::Drawing& panel : pieces.panels)
    out += "<div class=\"panel\">\n" + chart::write_svg(panel, true) + "</div>\n";
  out += "<div class=\"panel legend\">\n" + chart::write_svg(pieces.legend, true) +
         "</div>\n</div>\n<figcaption>q(5) of each age group of women at its reference date, in "
         "each family" +
         std::string(page.per == 1 ? "." : ", as deaths per 1,000 births.");
  // Notes are plain text and are escaped, while the drawings above are markup and go in as they
  // are.
  for (const std::string& note : pieces.notes) out += "<p>" + escape_xml(note) + "</p>";
  out += "</figcaption>\n</figure>\n";
}

class HtmlWriter : public Writer {
 public:
  explicit HtmlWriter(PageOptions options)
      : options_(std::move(options)), life_tables_(table_set_text(options_.tables)) {}

  // Keeps the names before anything else, as population needs them for its labels and facts. The
  // style sheet goes in unescaped, since a style element holds raw CSS.
  void begin(std::string& out, const std::vector<std::string>& names) override {
    names_ = names;
    out +=
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>Indirect estimates of child mortality</title>\n<style>";
    out += kStyle;
    out +=
        "</style>\n</head>\n<body>\n<header>\n<h1>Indirect estimates of child mortality</h1>\n"
        "<p class=\"lead\">Estimates by the Brass method from the children ever born and "
        "surviving of women by age group, placed in the Coale-Demeny and Tessaravendill "
        "model life tables. Model life tables: " +
        escape_xml(life_tables_) + ".</p>\n</header>\n";
    // The overview can be written ahead of the sections because its rows come ready in the
    // options, not from the populations still to be passed in.
    if (overview())
      write_overview(out, names, options_.overview, overview_family(options_.families),
                     options_.per, life_tables_);
  }

  // Writes one section and closes it on both ways out. The last argument is not used, so it has no
  // name.
  void population(std::string& out, const Population& p, const PopulationResult& r, bool) override {
    const std::string label = population_label(p, names_);
    out += "<section class=\"population\"";
    // The id is written only when there is an overview, under the same test as the link back to
    // it.
    if (overview()) out += " id=\"" + section_id(p.number) + "\"";
    out += " data-status=\"" + std::string(r.failed ? "error" : "ok") + "\">\n<h2>" +
           escape_xml(label) + "</h2>\n";
    if (overview())
      out += "<p class=\"back\"><a href=\"#" + std::string(kOverviewId) + "\">Overview</a></p>\n";
    facts(out, p, r, names_);
    if (r.failed) {
      out += "<p class=\"error\">Not estimated: " + escape_xml(r.message) + "</p>\n";
      // The input as it was read, when it was read whole: the check names its cells.
      if (p.problem.empty() && vocabulary::is_data_type(p.data.data_type))
        input_table(out, p, r, escape_xml(label));
      out += "</section>\n";
      return;
    }
    // Escaped once here for the attributes of the tables. The chart is given the plain label
    // instead, so the two must not be swapped.
    const std::string population = escape_xml(label);
    input_table(out, p, r, population);
    estimates_section(out, r, options_, population);
    chart_figure(out, chart_population(p, r, label), options_, life_tables_, r);
    out += "</section>\n";
  }

  void end(std::string& out) override { out += "</body>\n</html>\n"; }

 private:
  // A single population needs no overview. The head, the section ids and the links back all ask
  // this one test, so a link is not written without its target.
  bool overview() const { return options_.overview.rows.size() > 1; }

  // Must stay declared before life_tables_: members are initialized in the order of declaration,
  // and the constructor reads the tables from options_ after the parameter has been moved from.
  PageOptions options_;
  // Empty until begin is called, then the same for all sections.
  std::vector<std::string> names_;
  std::string life_tables_;
};

}  // namespace

// Takes the options by value and moves them into the writer, so a caller that passes a temporary
// or moves its own pays for no copy. The caller owns the writer.
std::unique_ptr<Writer> make_html_writer(PageOptions options) {
  return std::make_unique<HtmlWriter>(std::move(options));
}

double page_bytes(const PageOptions& options) {
  // Measured on the sample populations: the input, and a table and a chart panel per family.
  const double families = options.families.empty() ? 9 : double(options.families.size());
  // A rough size and not a limit: all nine families give 6000 + 9 * 13300 = 125700 bytes, one
  // family gives 19300. The figures have to be measured again if the tables or the chart panels
  // grow.
  return 6000 + families * 13300;
}

}  // namespace zelk::analysis
