#include "analysis/html_report.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "analysis/chart.h"
#include "analysis/chart_input.h"
#include "analysis/columns.h"
#include "engine/estimate.h"
#include "engine/records.h"
#include "engine/summary.h"

namespace zelk::analysis {

using chart::escape_xml;

std::string report_figure(double value, int decimals) {
  std::string s = records::format_real(value, 40, decimals);
  s.erase(0, s.find_first_not_of(' '));
  if (s.starts_with('.')) s.insert(0, "0");
  if (s.starts_with("-.")) s.insert(1, "0");
  if (s.find_first_not_of("-0.") == std::string::npos) s.erase(0, s.starts_with('-') ? 1 : 0);
  return s;
}

namespace {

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
@media (max-width: 40rem) {
  body { padding: .5rem; font-size: 14px; }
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
  th { background: none; }
  p.note, figcaption { font-size: 7.5pt; margin: .3rem 0 0; }
  figure.chart { margin: .5rem 0 0; }
  .panels { gap: 1mm; }
  .panel { width: calc((100% - 2mm) / 3); }
  .panel svg { width: 100%; }
  .panel.legend { width: auto; max-width: 100%; }
}
)";

constexpr std::array<std::string_view, 12> kMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

std::string_view sex_text(int sex) {
  switch (sex) {
    case 1:
      return "males";
    case 2:
      return "females";
    case 3:
      return "both sexes";
    default:
      return "not known";
  }
}

struct DataColumn {
  std::string_view field;  // the CSV column
  std::string_view heading;
};

// The input columns of each data type, in the order of the data set's records.
struct DataTypeColumns {
  std::string_view description;
  std::array<DataColumn, 3> columns;  // first row, second row, women (empty field: none)
};

constexpr std::array<DataTypeColumns, 5> kDataTypes = {{
    {"children ever born, children surviving, women",
     {{{"ceb", "Children ever born"}, {"surviving", "Children surviving"}, {"women", "Women"}}}},
    {"children ever born, children dead, women",
     {{{"ceb", "Children ever born"}, {"dead", "Children dead"}, {"women", "Women"}}}},
    {"children surviving, children dead, women",
     {{{"surviving", "Children surviving"}, {"dead", "Children dead"}, {"women", "Women"}}}},
    {"average parity, proportion of children dead",
     {{{"parity", "Average parity"}, {"proportion_dead", "Proportion dead"}, {"", ""}}}},
    {"average parity, average children surviving",
     {{{"parity", "Average parity"}, {"average_surviving", "Average surviving"}, {"", ""}}}},
}};

std::string age_label(int group) {
  return std::string(age_group_label(group));
}

// The estimates' figures, named as the chart's points name them.
bool is_measure(std::string_view field) {
  for (const std::string_view m : {"q", "t", "reference_date", "q1", "q4_1", "q5"})
    if (field == m) return true;
  return false;
}

// The attributes that name the figure a cell shows, so that a reader's tools can find it:
// the CSV column, the family, the age group, and for an estimate its population and measure.
std::string names(std::string_view field, int family, int group, std::string_view population) {
  std::string out = "data-field=\"" + std::string(field) + "\"";
  if (family > 0) out += " data-family=\"" + std::string(family_name(family)) + "\"";
  out += " data-age-group=\"" + age_label(group) + "\"";
  if (is_measure(field)) out += " data-measure=\"" + std::string(field) + "\"";
  return out + " data-population=\"" + std::string(population) + "\"";
}

std::string cell(std::string_view field, int family, int group, std::string_view population,
                 const std::string& shown) {
  return "<td " + names(field, family, group, population) + ">" + shown + "</td>";
}

std::string outside_cell(std::string_view field, int family, int group, std::string_view population,
                         Placement placement) {
  const bool above = placement == Placement::above_table;
  return "<td class=\"outside\" " + names(field, family, group, population) + " title=\"" +
         (above ? "above the highest mortality of the table"
                : "below the lowest mortality of the table") +
         "\">" + (above ? "above table" : "below table") + "</td>";
}

void facts(std::string& out, const Population& p, const PopulationResult& r,
           const std::vector<std::string>& names) {
  out += "<dl class=\"facts\">\n";
  for (std::size_t i = 0; i < names.size() && i < p.identifiers.size(); ++i)
    out += "<dt>" + escape_xml(names[i]) + "</dt><dd class=\"identifier\">" +
           escape_xml(p.identifiers[i]) + "</dd>\n";
  const RunRecord& d = p.data;
  if (d.month >= 1 && d.month <= 12)
    out += "<dt>Enumeration date</dt><dd>" + std::string(kMonths[d.month - 1]) + " " +
           std::to_string(d.year) + " (" + report_figure(decimal_date(d.month, d.year), 3) +
           ")</dd>\n";
  out += "<dt>Children</dt><dd>" + std::string(sex_text(d.sex)) + "</dd>\n";
  if (!r.failed) {
    out += "<dt>Mean age at maternity</dt><dd>" + report_figure(r.estimation.mean_age, 2) +
           (r.estimation.mean_age_default ? " (not given: the default used)" : "") + "</dd>\n";
  }
  if (d.data_type >= 1 && d.data_type <= 5)
    out += "<dt>Data</dt><dd>type " + std::to_string(d.data_type) + ": " +
           std::string(kDataTypes[d.data_type - 1].description) + "</dd>\n";
  out += "</dl>\n";
}

void input_table(std::string& out, const Population& p, const PopulationResult& r,
                 std::string_view population) {
  const RunRecord& d = p.data;
  const DataTypeColumns& type = kDataTypes[d.data_type - 1];
  const Row* rows[3] = {&d.first_row, &d.second_row, &d.women};
  // The women first, as a demographer tabulates them.
  const int order[3] = {2, 0, 1};
  out +=
      "<h3>Input and averages</h3>\n<div class=\"scroll\"><table class=\"input\">\n<thead><tr>"
      "<th>Age of women</th>";
  for (int c : order)
    if (!type.columns[c].field.empty())
      out += "<th>" + std::string(type.columns[c].heading) + "</th>";
  out += "<th>P(i)</th><th>S(i)</th><th>D(i)</th></tr></thead>\n<tbody>\n";
  for (int g = 1; g <= kAgeGroups; ++g) {
    out += "<tr><td>" + age_label(g) + "</td>";
    for (int c : order)
      if (!type.columns[c].field.empty())
        out += cell(type.columns[c].field, 0, g, population, chart::shortest((*rows[c])[g - 1]));
    const Averages& a = r.estimation.averages;
    out += cell("P", 0, g, population, report_figure(a.parity[g - 1], 3));
    out += cell("S", 0, g, population, report_figure(a.surviving[g - 1], 3));
    out += cell("D", 0, g, population,
                report_figure(r.estimation.estimates.proportion_dead[g - 1], 3));
    out += "</tr>\n";
  }
  out += "</tbody></table></div>\n";
}

void family_table(std::string& out, int family, const Estimates& e, std::string_view population) {
  out += "<div class=\"family\" data-family=\"" + std::string(family_name(family)) + "\">\n<h4>" +
         std::string(chart::family_heading(family)) +
         "</h4>\n<div class=\"scroll\"><table>\n<thead><tr><th>Age</th><th>x</th>"
         "<th>q(x)</th><th>t(x)</th><th>Reference date</th><th>q(1)</th><th>4q1</th>"
         "<th>q(5)</th></tr></thead>\n<tbody>\n";
  for (int g = 1; g <= kAgeGroups; ++g) {
    const AgeGroupEstimate& a = e.at(family, g);
    out += "<tr><td>" + age_label(g) + "</td>";
    out += cell("x", family, g, population, std::to_string(exact_age(g)));
    out += cell("q", family, g, population, report_figure(a.q, 3));
    out += cell("t", family, g, population, report_figure(round_to_tenth(a.time_reference), 1));
    out += cell("reference_date", family, g, population,
                report_figure(round_to_tenth(a.reference_date), 1));
    const double measures[3] = {a.q1, a.q4_1, a.q5};
    const std::string_view fields[3] = {"q1", "q4_1", "q5"};
    for (int m = 0; m < 3; ++m)
      out += a.placement == Placement::in_table
                 ? cell(fields[m], family, g, population, report_figure(measures[m], 3))
                 : outside_cell(fields[m], family, g, population, a.placement);
    out += "</tr>\n";
  }
  out += "</tbody></table></div>\n</div>\n";
}

bool shown(const std::vector<int>& families, int family) {
  return families.empty() || std::find(families.begin(), families.end(), family) != families.end();
}

void estimates_section(std::string& out, const Estimates& e, const std::vector<int>& families,
                       std::string_view population) {
  // A model system's heading only above tables of its own.
  const auto system = [&](std::string_view heading, int first, int last) {
    bool any = false;
    for (int f = first; f <= last; ++f) any = any || shown(families, f);
    if (!any) return;
    out += "<h3>" + std::string(heading) + "</h3>\n<div class=\"families\">\n";
    for (int f = first; f <= last; ++f)
      if (shown(families, f)) family_table(out, f, e, population);
    out += "</div>\n";
  };
  system("Coale-Demeny models (Trussell equations)", kFirstCoaleDemeny, kFamilies);
  system("Tessaravendill models (Palloni-Heligman equations)", 1, kFirstCoaleDemeny - 1);
  out +=
      "<p class=\"note\">q(x): probability of dying by exact age x; t(x): years "
      "before the enumeration to which it refers. q(1), 4q1 and q(5) are read from the "
      "family's model life table at the level of q(x); an estimate above the highest or "
      "below the lowest mortality of the table has none.</p>\n";
}

// The chart in pieces that flow: a panel to a row on a phone, three to a row printed.
void chart_figure(std::string& out, const chart::Population& population,
                  const std::vector<int>& families) {
  chart::Options options;
  options.families = families;
  const chart::Pieces pieces = chart::lay_out_pieces({population}, options);
  out += "<figure class=\"chart\">\n<div class=\"panels\">\n";
  for (const chart::Drawing& panel : pieces.panels)
    out += "<div class=\"panel\">\n" + chart::write_svg(panel, true) + "</div>\n";
  out += "<div class=\"panel legend\">\n" + chart::write_svg(pieces.legend, true) +
         "</div>\n</div>\n<figcaption>q(5) of each age group of women at its reference date, in "
         "each family.";
  for (const std::string& note : pieces.notes) out += "<p>" + escape_xml(note) + "</p>";
  out += "</figcaption>\n</figure>\n";
}

class HtmlWriter : public Writer {
 public:
  explicit HtmlWriter(PageOptions options) : options_(std::move(options)) {}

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
        "model life tables.</p>\n</header>\n";
  }

  void population(std::string& out, const Population& p, const PopulationResult& r, bool) override {
    const std::string label = population_label(p, names_);
    out += "<section class=\"population\" data-status=\"" + std::string(r.failed ? "error" : "ok") +
           "\">\n<h2>" + escape_xml(label) + "</h2>\n";
    facts(out, p, r, names_);
    if (r.failed) {
      out += "<p class=\"error\">Not estimated: " + escape_xml(r.message) + "</p>\n</section>\n";
      return;
    }
    const std::string population = escape_xml(label);
    input_table(out, p, r, population);
    estimates_section(out, r.estimation.estimates, options_.families, population);
    chart_figure(out, chart_population(p, r, label), options_.families);
    out += "</section>\n";
  }

  void end(std::string& out) override { out += "</body>\n</html>\n"; }

 private:
  PageOptions options_;
  std::vector<std::string> names_;
};

}  // namespace

std::unique_ptr<Writer> make_html_writer(PageOptions options) {
  return std::make_unique<HtmlWriter>(std::move(options));
}

double page_bytes(const PageOptions& options) {
  // Measured on the sample populations: the input, and a table and a chart panel per family.
  const double families = options.families.empty() ? 9 : double(options.families.size());
  return 6000 + families * 13300;
}

}  // namespace zelk::analysis
