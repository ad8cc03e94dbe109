#include "analysis/html_report.h"

#include <string_view>
#include <vector>

#include "analysis/chart.h"
#include "analysis/chart_input.h"
#include "analysis/columns.h"
#include "analysis/table_message.h"
#include "engine/estimate.h"
#include "engine/records.h"
#include "engine/summary.h"
#include "engine/vocabulary.h"

namespace zelk::analysis {

using chart::escape_xml;
using vocabulary::Quantity;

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

// What the data set's data type holds, in its records' order.
std::string data_type_words(const vocabulary::DataType& type) {
  std::string words = std::string(vocabulary::names(type.first).words) + ", " +
                      std::string(vocabulary::names(type.second).words);
  if (type.counts) words += ", " + std::string(vocabulary::names(Quantity::women).words);
  return words;
}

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
  if (vocabulary::is_month(d.month))
    out += "<dt>Enumeration date</dt><dd>" + std::string(vocabulary::month(d.month).name) + " " +
           std::to_string(d.year) + " (" + report_figure(decimal_date(d.month, d.year), 3) +
           ")</dd>\n";
  out += "<dt>Children</dt><dd>" +
         std::string(vocabulary::is_sex(d.sex) ? vocabulary::sex(d.sex).words : "not known") +
         "</dd>\n";
  if (!r.failed) {
    out += "<dt>Mean age at maternity</dt><dd>" + report_figure(r.estimation.mean_age, 2) +
           (r.estimation.mean_age_default ? " (not given: the default used)" : "") + "</dd>\n";
  }
  if (vocabulary::is_data_type(d.data_type))
    out += "<dt>Data</dt><dd>type " + std::to_string(d.data_type) + ": " +
           data_type_words(vocabulary::data_type(d.data_type)) + "</dd>\n";
  out += "</dl>\n";
}

void input_table(std::string& out, const Population& p, const PopulationResult& r) {
  const RunRecord& d = p.data;
  const vocabulary::DataType& type = vocabulary::data_type(d.data_type);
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
  for (int g = 1; g <= kAgeGroups; ++g) {
    out += "<tr><td>" + age_label(g) + "</td>";
    for (const InputColumn& c : columns)
      out += cell(c.names.column, 0, g, chart::shortest(c.row[g - 1]));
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
         std::string(vocabulary::family(family).heading) +
         "</h4>\n<div class=\"scroll\"><table>\n<thead><tr><th>Age</th><th>x</th>"
         "<th>q(x)</th><th>t(x)</th><th>Reference date</th><th>q(1)</th><th>4q1</th>"
         "<th>q(5)</th></tr></thead>\n<tbody>\n";
  for (int g = 1; g <= kAgeGroups; ++g) {
    const AgeGroupEstimate& a = e.at(family, g);
    out += "<tr><td>" + age_label(g) + "</td>";
    out += cell("x", family, g, std::to_string(vocabulary::age_group(g).x));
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
  // In the report's order, each model system under its heading.
  for (std::size_t i = 0; i < kFamilyOrder.size(); ++i) {
    const int family = kFamilyOrder[i];
    const vocabulary::ModelSystem system = vocabulary::family(family).system;
    if (i == 0 || vocabulary::family(kFamilyOrder[i - 1]).system != system) {
      const vocabulary::ModelSystemNames names = vocabulary::system_names(system);
      out += std::string(i == 0 ? "" : "</div>\n") + "<h3>" + std::string(names.name) +
             " models (" + std::string(names.equations_heading) +
             " equations)</h3>\n<div class=\"families\">\n";
    }
    family_table(out, family, e, set);
  }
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
