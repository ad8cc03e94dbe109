#include "analysis/html_report.h"

#include <array>
#include <string_view>

#include "analysis/chart.h"
#include "analysis/chart_input.h"
#include "analysis/columns.h"
#include "analysis/table_message.h"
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
figure.chart svg { max-width: 100%; height: auto; }
figcaption { color: #444; font-size: .9rem; }
p.error { border-left: 4px solid #b00; padding: .3rem .6rem; background: #fff4f4; }
p.note { color: #444; font-size: .9rem; }
@media (max-width: 40rem) {
  body { padding: .5rem; font-size: 14px; }
  .families { grid-template-columns: 1fr; }
}
@media print {
  body { max-width: none; padding: 0; font-size: 10pt; }
  section.population { break-before: page; margin: 0; }
  header + section.population { break-before: auto; }
  .scroll { overflow: visible; }
  .family, figure.chart { break-inside: avoid; }
  .families { grid-template-columns: 1fr 1fr; }
  th { background: none; }
}
@page { margin: 12mm; }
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

// A table cell that names the figure it shows, so that a reader's tools can find it.
std::string cell(std::string_view field, int family, int group, const std::string& shown) {
  std::string out = "<td data-field=\"" + std::string(field) + "\"";
  if (family > 0) out += " data-family=\"" + std::string(family_name(family)) + "\"";
  out += " data-age-group=\"" + age_label(group) + "\">" + shown + "</td>";
  return out;
}

std::string outside_cell(std::string_view field, int family, int group, const AgeGroupEstimate& a,
                         TableSet set) {
  const bool above = a.placement == Placement::above_table;
  return "<td class=\"outside\" data-field=\"" + std::string(field) + "\" data-family=\"" +
         std::string(family_name(family)) + "\" data-age-group=\"" + age_label(group) +
         "\" title=\"" + escape_xml(outside_table_message(family, group, a, set)) + "\">" +
         (above ? "above table" : "below table") + "</td>";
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

void input_table(std::string& out, const Population& p, const PopulationResult& r) {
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
        out += cell(type.columns[c].field, 0, g, chart::shortest((*rows[c])[g - 1]));
    const Averages& a = r.estimation.averages;
    out += cell("P", 0, g, report_figure(a.parity[g - 1], 3));
    out += cell("S", 0, g, report_figure(a.surviving[g - 1], 3));
    out += cell("D", 0, g, report_figure(r.estimation.estimates.proportion_dead[g - 1], 3));
    out += "</tr>\n";
  }
  out += "</tbody></table></div>\n";
}

void family_table(std::string& out, int family, const Estimates& e, TableSet set) {
  out += "<div class=\"family\" data-family=\"" + std::string(family_name(family)) + "\">\n<h4>" +
         std::string(chart::family_heading(family)) +
         "</h4>\n<div class=\"scroll\"><table>\n<thead><tr><th>Age</th><th>x</th>"
         "<th>q(x)</th><th>t(x)</th><th>Reference date</th><th>q(1)</th><th>4q1</th>"
         "<th>q(5)</th></tr></thead>\n<tbody>\n";
  for (int g = 1; g <= kAgeGroups; ++g) {
    const AgeGroupEstimate& a = e.at(family, g);
    out += "<tr><td>" + age_label(g) + "</td>";
    out += cell("x", family, g, std::to_string(exact_age(g)));
    out += cell("q", family, g, report_figure(a.q, 3));
    out += cell("t", family, g, report_figure(round_to_tenth(a.time_reference), 1));
    out += cell("reference_date", family, g, report_figure(round_to_tenth(a.reference_date), 1));
    const double measures[3] = {a.q1, a.q4_1, a.q5};
    const std::string_view fields[3] = {"q1", "q4_1", "q5"};
    for (int m = 0; m < 3; ++m)
      out += a.placement == Placement::in_table
                 ? cell(fields[m], family, g, report_figure(measures[m], 3))
                 : outside_cell(fields[m], family, g, a, set);
    out += "</tr>\n";
  }
  out += "</tbody></table></div>\n</div>\n";
}

void estimates_section(std::string& out, const Estimates& e, TableSet set) {
  out += "<h3>Coale-Demeny models (Trussell equations)</h3>\n<div class=\"families\">\n";
  for (int f = kFirstCoaleDemeny; f <= kFamilies; ++f) family_table(out, f, e, set);
  out +=
      "</div>\n<h3>Tessaravendill models (Palloni-Heligman equations)</h3>\n"
      "<div class=\"families\">\n";
  for (int f = 1; f < kFirstCoaleDemeny; ++f) family_table(out, f, e, set);
  out +=
      "</div>\n<p class=\"note\">q(x): probability of dying by exact age x; t(x): years "
      "before the enumeration to which it refers. q(1), 4q1 and q(5) are read from the "
      "family's model life table at the level of q(x); an estimate above the highest or "
      "below the lowest mortality of the table has none.</p>\n";
}

class HtmlWriter : public Writer {
 public:
  explicit HtmlWriter(const TableSetDescription& set) : life_tables_(table_set_text(set)) {}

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
    input_table(out, p, r);
    estimates_section(out, r.estimation.estimates, r.estimation.table_set);
    const chart::Drawing drawing = chart::lay_out({chart_population(p, r, label)},
                                                  {chart::Measure::q5, {}, "", {}, life_tables_});
    out += "<figure class=\"chart\">\n" + chart::write_svg(drawing, true) +
           "<figcaption>q(5) of each age group of women at its reference date, in each "
           "family.</figcaption>\n</figure>\n</section>\n";
  }

  void end(std::string& out) override { out += "</body>\n</html>\n"; }

 private:
  std::vector<std::string> names_;
  std::string life_tables_;
};

}  // namespace

std::unique_ptr<Writer> make_html_writer(const TableSetDescription& set) {
  return std::make_unique<HtmlWriter>(set);
}

}  // namespace zelk::analysis
