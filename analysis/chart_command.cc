// zelk chart: the estimates of many populations by reference date, as SVG or PNG; and zelk
// report: their report, or one HTML page with their charts.
#include <algorithm>
#include <optional>
#include <ostream>

#include "analysis/chart.h"
#include "analysis/chart_input.h"
#include "analysis/command.h"
#include "analysis/html_report.h"
#include "analysis/output.h"
#include "analysis/population.h"
#include "analysis/result.h"
#include "analysis/table_message.h"
#include "analysis/text.h"
#include "analysis/writers.h"
#include "engine/estimation.h"

namespace zelk::analysis {

namespace {

const std::string_view kInputHelp =
    "The FILEs (- for standard input) are read as by 'zelk estimate': data set files as\n"
    "NUVIR writes them, or tidy CSV files with one row per population and age group.\n";

const std::string_view kStatusHelp =
    "\n"
    "Exit status: 0 when every population was estimated, 1 when at least one failed its\n"
    "checks (the others are still shown), 2 for a usage or file error (nothing written).\n";

const std::string_view kChartHelp =
    "Usage: zelk chart [OPTIONS] FILE...\n"
    "\n"
    "Draws a measure of child mortality against the reference date of each estimate, one\n"
    "series per population, in a panel for each model family. The estimates of the seven\n"
    "age groups of the women of a population are joined in order of age group; that of the\n"
    "15-19 group is drawn hollow and not joined. A dotted line marks each population's\n"
    "enumeration date; estimates outside the model life tables are left out and counted in\n"
    "a note.\n"
    "\n";

const std::string_view kChartHelpEnd =
    "\n"
    "Without -o the chart is written as SVG to standard output.\n";

const std::vector<OptionSpec>& chart_options() {
  static const std::vector<OptionSpec> specs = [] {
    std::vector<OptionSpec> s = {
        {"measure", 'm', "MEASURE",
         "q5 (the default), q1, q4_1, or q: the q(x) of each age group itself"},
        {"family", 0, "FAMILY",
         "a panel for FAMILY (NORTH, SOUTH, EAST, WEST, LATIN_AM, CHILEAN, SO_ASIAN, "
         "FAR_EAST, GENERAL); repeatable; without it all nine"},
        {"title", 0, "TEXT", "the chart's title"},
    };
    s.insert(s.end(), kInputOutputOptions.begin(), kInputOutputOptions.end());
    // -o names the picture: its ending tells SVG from PNG.
    s[3].help = "write to FILE.svg or FILE.png (made beside it, moved over it when complete)";
    return s;
  }();
  return specs;
}

const std::string_view kReportHelp =
    "Usage: zelk report [--html] [OPTIONS] FILE...\n"
    "\n"
    "Writes the report of every population: the fixed-layout report of each data set as\n"
    "OUTPUT.RES holds it, one after another, or with --html one self-contained page that\n"
    "holds, for each population, its input, the estimates of both model systems, the summary\n"
    "measures with their reference dates, and its chart. The page needs no network and no\n"
    "script, reads on a phone, and prints one population to a page.\n"
    "\n";

const std::vector<OptionSpec>& report_options() {
  static const std::vector<OptionSpec> specs = [] {
    std::vector<OptionSpec> s = {{"html", 0, "", "write one HTML page"}};
    s.insert(s.end(), kInputOutputOptions.begin(), kInputOutputOptions.end());
    return s;
  }();
  return specs;
}

void tell_failure(Console& console, const Population& p, const PopulationResult& r) {
  console.err << "zelk: " << (p.problem.empty() ? p.where + ": " + r.message : r.message) << "\n";
}

struct ChartRequest {
  chart::Options options;
  bool png = false;
};

ChartRequest chart_request(const ParsedArgs& parsed) {
  ChartRequest request;
  if (const auto m = parsed.values.find("measure"); m != parsed.values.end()) {
    const auto measure = chart::measure_named(m->second);
    if (!measure) throw UsageError("unknown measure '" + m->second + "': q5, q1, q4_1 or q");
    request.options.measure = *measure;
  }
  if (const auto f = parsed.all_values.find("family"); f != parsed.all_values.end())
    for (const std::string& name : f->second) {
      const int family = chart::family_named(name);
      if (family == 0)
        throw UsageError("unknown family '" + name +
                         "': NORTH, SOUTH, EAST, WEST, LATIN_AM, CHILEAN, SO_ASIAN, FAR_EAST "
                         "or GENERAL");
      std::vector<int>& families = request.options.families;
      if (std::find(families.begin(), families.end(), family) == families.end())
        families.push_back(family);
    }
  if (const auto t = parsed.values.find("title"); t != parsed.values.end())
    request.options.title = t->second;
  if (const auto target = output_target(parsed)) {
    if (ends_with_ignoring_case(*target, ".png"))
      request.png = true;
    else if (!ends_with_ignoring_case(*target, ".svg"))
      throw UsageError("cannot tell the picture's format from '" + *target +
                       "': name a .svg or a .png file");
  }
  return request;
}

}  // namespace

int chart_command(const std::vector<std::string>& args, Console& console) {
  ChartRequest request;
  CommandSpec command;
  command.name = "chart";
  command.options = chart_options();
  command.help = std::string(kChartHelp) + std::string(kInputHelp) + "\nOptions:\n";
  command.help_end = std::string(kChartHelpEnd) + std::string(kStatusHelp);
  command.read_options = [&](const ParsedArgs& parsed) { request = chart_request(parsed); };
  command.body = [&](const CommandInput& in) {
    // A chart needs all its points; a population's are few.
    bool any_failed = false;
    std::vector<Population> estimated;
    std::vector<chart::Population> series;
    Population population;
    while (in.inputs.next(population)) {
      const PopulationResult result = estimate_population(population, in.tables);
      if (result.failed) {
        any_failed = true;
        tell_failure(in.console, population, result);
        request.options.not_estimated.push_back(
            population_label(population, in.inputs.identifier_names()));
        continue;
      }
      series.push_back(chart_population(population, result, ""));
      estimated.push_back(population);
    }
    request.options.life_tables = table_set_text(in.tables.description());
    const std::vector<std::string> names = legend_names(estimated);
    for (std::size_t i = 0; i < series.size(); ++i) series[i].name = names[i];
    const chart::Drawing drawing = chart::lay_out(series, request.options);
    Output output(in.output_target, in.console.out);
    output.buffer() = request.png ? chart::write_png(drawing) : chart::write_svg(drawing);
    output.commit();
    return any_failed;
  };
  return run_command(command, args, console);
}

int report_command(const std::vector<std::string>& args, Console& console) {
  CommandSpec command;
  command.name = "report";
  command.options = report_options();
  command.help = std::string(kReportHelp) + std::string(kInputHelp) + "\nOptions:\n";
  command.help_end = std::string(kStatusHelp);
  command.body = [](const CommandInput& in) {
    const bool html = in.args.has("html");
    const TableSetDescription& set = in.tables.description();
    return write_populations(
        in, [html, &set] { return html ? make_html_writer(set) : make_writer(Format::report); },
        default_jobs());
  };
  return run_command(command, args, console);
}

}  // namespace zelk::analysis
