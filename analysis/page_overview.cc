/*
 * Builds the summary table that opens a page of several populations. overview_row condenses one
 * population's result into a row for the chosen family, and write_overview turns the collected
 * rows into HTML, each linked to its section by the id that section_id makes. Both steps must be
 * given the same family number, since the note above the table names the family from
 * write_overview's own argument. Text from the data goes through escape_xml on its way into the
 * page.
 */
#include "analysis/page_overview.h"

#include <cmath>

#include "analysis/chart.h"
#include "analysis/html_report.h"
#include "batch/columns.h"
#include "engine/vocabulary.h"

namespace zelk::analysis {

using chart::escape_xml;

int overview_family(const std::vector<int>& families) {
  return families.empty() ? vocabulary::kFamilyOrder.front() : families.front();
}

OverviewRow overview_row(const Population& p, const PopulationResult& r, int family,
                         std::string label) {
  OverviewRow row;
  row.number = p.number;
  row.identifiers = p.identifiers;
  row.label = std::move(label);
  row.sex =
      vocabulary::is_sex(p.data.sex) ? std::string(vocabulary::sex(p.data.sex).words) : "not known";
  row.failed = r.failed;
  row.message = r.message;
  row.confidence = r.confidence;
  // Families count from 1, the summaries from 0. A failed result keeps the default summary, and
  // figure_cells tests failed before it reads any figure. write_overview names the age groups of
  // the same GroupRange{} in its note, so the two must change together.
  if (!r.failed) row.summary = summarize(r, GroupRange{})[std::size_t(family - 1)];
  return row;
}

// The number must differ between the populations of a page, or two links would lead to the same
// section; 3 gives "population-3".
std::string section_id(long number) {
  return "population-" + std::to_string(number);
}

namespace {

std::string interval_heading(double confidence) {
  char text[32];
  // %g drops needless zeros: 0.95 gives "95% interval" and 0.975 gives "97.5% interval".
  std::snprintf(text, sizeof text, "%g%% interval", 100 * confidence);
  return text;
}

// With per = 1000, the bounds 0.0812 and 0.094 give "81.2–94.0".
std::string span(double low, double high, double per) {
  return probability_figure(low, per) + "–" + probability_figure(high, per);
}

// The figures of a row: its mean q(5), the interval and the range of its model system.
std::string figure_cells(const OverviewRow& row, double per) {
  const FamilySummary& s = row.summary;
  // Each of the three outcomes fills three columns, here with one cell across them, so that the
  // rows stay in line with the headings.
  if (row.failed)
    return "<td class=\"status\" colspan=\"3\" title=\"" + escape_xml(row.message) +
           "\">not estimated</td>";
  // Without a placed age group there is no mean and no interval, but the model system's range may
  // still be known; a NaN minimum leaves that cell empty.
  if (s.n == 0)
    return "<td class=\"status\" title=\"" + escape_xml(s.message) +
           "\">none in table</td><td></td>" + "<td>" +
           (std::isnan(s.system_q5_min) ? "" : span(s.system_q5_min, s.system_q5_max, per)) +
           "</td>";
  std::string out = "<td data-measure=\"q5\"";
  // A message beside a mean adds the star that the note above the table explains, and shows its
  // own text as the cell's title.
  if (!s.message.empty()) out += " title=\"" + escape_xml(s.message) + "\"";
  out += ">" + probability_figure(s.q5, per) + (s.message.empty() ? "" : "*") + "</td>";
  out +=
      "<td>" + (s.has_error ? span(s.q5_interval.lower, s.q5_interval.upper, per) : "") + "</td>";
  out += "<td>" + span(s.system_q5_min, s.system_q5_max, per) + "</td>";
  return out;
}

// The estimated populations in one family, a panel each, on scales of their own: small
// multiples that a long page compares at a glance.
void overview_panels(std::string& out, const std::vector<chart::Population>& estimated, int family,
                     double per, const std::string& life_tables) {
  chart::Options options;
  options.population_panels = true;
  options.free_scales = true;
  options.families = {family};
  options.per = per;
  options.life_tables = life_tables;
  const chart::Pieces pieces = chart::lay_out_pieces(estimated, options);
  out += "<figure class=\"chart overview-chart\">\n<div class=\"panels\">\n";
  for (const chart::Drawing& panel : pieces.panels)
    out += "<div class=\"panel\">\n" + chart::write_svg(panel, true) + "</div>\n";
  out += "</div>\n<figcaption>q(5) of each age group of women at its reference date in the " +
         std::string(vocabulary::family(family).heading) +
         " model, a panel to a population, each on its own scale; the 15-19 group hollow, the "
         "enumeration date dotted.";
  for (const std::string& note : pieces.notes) out += "<p>" + escape_xml(note) + "</p>";
  out += "</figcaption>\n</figure>\n";
}

}  // namespace

void write_overview(std::string& out, const std::vector<std::string>& identifier_names,
                    const Overview& overview, int family, double per,
                    const std::string& life_tables) {
  const std::vector<OverviewRow>& rows = overview.rows;
  const vocabulary::Family& f = vocabulary::family(family);
  const std::string system(vocabulary::system_names(f.system).name);
  double confidence = 0.95;
  // One heading serves the whole column: the last row with an interval decides it, and 0.95 stands
  // if there is none. The rows are therefore expected to share one confidence.
  for (const OverviewRow& row : rows)
    if (row.summary.has_error) confidence = row.confidence;
  out += "<section class=\"overview\" id=\"" + std::string(kOverviewId) +
         "\">\n<h2>Overview</h2>\n<p class=\"note\">Mean q(5) of the age groups " +
         std::string(age_group_label(GroupRange{}.first)) + " to " +
         std::string(age_group_label(GroupRange{}.last)) + " placed in the " +
         std::string(f.heading) + " (" + system + ") model" +
         (per == 1 ? "" : ", as deaths per 1,000 births") +
         "; the range is that of the mean across the " + system +
         " families. * Not every age group lies in the table.</p>\n"
         "<div class=\"scroll\"><table class=\"overview\">\n<thead><tr>";
  for (const std::string& name : identifier_names) out += "<th>" + escape_xml(name) + "</th>";
  if (identifier_names.empty()) out += "<th>Population</th>";
  out += "<th>Sex</th><th>Mean q(5)</th><th>" + interval_heading(confidence) + "</th><th>" +
         system + " range</th></tr></thead>\n<tbody>\n";
  for (const OverviewRow& row : rows) {
    const std::string link = "<a href=\"#" + section_id(row.number) + "\">";
    out += "<tr>";
    // Runs over the column names, not the row's identifiers, so a row with fewer of them gets
    // empty cells. The first column carries the link and falls back on the label when its value is
    // empty, which would leave the link without text.
    for (std::size_t i = 0; i < identifier_names.size(); ++i) {
      const std::string value = i < row.identifiers.size() ? row.identifiers[i] : "";
      out += "<td>" +
             (i == 0 ? link + escape_xml(value.empty() ? row.label : value) + "</a>"
                     : escape_xml(value)) +
             "</td>";
    }
    if (identifier_names.empty()) out += "<td>" + link + escape_xml(row.label) + "</a></td>";
    out += "<td>" + escape_xml(row.sex) + "</td>" + figure_cells(row, per) + "</tr>\n";
  }
  out += "</tbody></table></div>\n";
  // Six populations get no panels; seven are the first that do.
  if (rows.size() > kOverviewPanelsAbove)
    overview_panels(out, overview.estimated, family, per, life_tables);
  out += "</section>\n";
}

}  // namespace zelk::analysis
