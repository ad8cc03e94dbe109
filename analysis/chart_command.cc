// zelk chart: the estimates of many populations by reference date, as SVG or PNG; and zelk
// report: their report, or one HTML page with their charts.
#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>

#include "analysis/chart.h"
#include "analysis/chart_input.h"
#include "analysis/command.h"
#include "analysis/html_report.h"
#include "batch/output.h"
#include "batch/population.h"
#include "batch/population_estimation.h"
#include "batch/table_message.h"
#include "batch/text.h"
#include "batch/writers.h"
#include "engine/estimation.h"
#include "engine/vocabulary.h"

namespace zelk::analysis {

namespace {

// Turns parsed options and a stream of populations into one chart file, or into a report of each
// population, as text or as one HTML page. For both commands, an option reader fills variables
// local to the command and a body then uses them, both run by run_command. The chart body
// estimates everything, lays the picture out once and writes it in one piece; the report bodies
// stream through write_populations. A SizeGuard carries the count of populations, so both commands
// warn and refuse at the same bounds.
const std::string_view kInputHelp =
    "The FILEs (- for standard input) are read as by 'zelk estimate': data set files as\n"
    "NUVIR writes them, or tidy CSV files with one row per population and age group.\n";

// Opens with a blank line because it is appended straight after other help text: after
// kChartHelpEnd for the chart, alone as the closing part for the report.
const std::string_view kStatusHelp =
    "\n"
    "Exit status: 0 when every population was estimated, 1 when at least one failed its\n"
    "checks (the others are still shown), 2 for a usage or file error (nothing written).\n";

// The closing empty line separates this text from kInputHelp, which chart_command appends
// directly. The heading of the option list follows that.
const std::string_view kChartHelp =
    "Usage: zelk chart [OPTIONS] FILE...\n"
    "\n"
    "Draws a measure of child mortality against the reference date of each estimate, one\n"
    "series per population, in a panel for each model family. The estimates of the seven\n"
    "age groups of the women of a population are joined in order of age group; that of the\n"
    "15-19 group is drawn hollow and not joined. A dotted line marks each population's\n"
    "enumeration date; estimates outside the model life tables are left out and counted in\n"
    "a note. With --panels population each population has a panel of its own instead, all\n"
    "in one family, in rows about as many as the columns.\n"
    "\n";

const std::string_view kChartHelpEnd =
    "\n"
    "Without -o the chart is written as SVG to standard output. A PDF is one page of vector\n"
    "drawing, its fonts embedded, for a document.\n";

// Beyond these many populations in one picture or page a warning comes first; beyond the
// second, nothing is drawn without --force.
constexpr std::size_t kWarnAbove = 500, kRefuseAbove = 20000;

// The number is written out by hand here and in the help of --force in report_options, so a change
// of kRefuseAbove has to be carried to both texts.
constexpr std::string_view kForceHelp = "draw more than 20000 populations all the same";

// The spellings of --family in the chart's order, `before_last` before the last of them.
std::string family_list(std::string_view before_last) {
  // The separator is added ahead of each family but the first, and it is `before_last` only ahead
  // of the final one. With three families A, B and C, " or " gives "A, B or C" and ", " gives "A,
  // B, C".
  std::string list;
  for (const int family : vocabulary::kFamilyOrder) {
    if (!list.empty()) list += family == vocabulary::kFamilyOrder.back() ? before_last : ", ";
    list += vocabulary::family(family).token;
  }
  return list;
}

// The list is built on the first call and kept for the life of the program; later calls return the
// same vector.
const std::vector<OptionSpec>& chart_options() {
  // Being static, this string can be used in the lambda below without a capture, and being
  // declared first it is complete before `specs` is built from it.
  static const std::string family_help =
      "a panel for FAMILY (" + family_list(", ") + "); repeatable; without it all nine";
  static const std::vector<OptionSpec> specs = [] {
    std::vector<OptionSpec> s = {
        {"measure", 'm', "MEASURE",
         "q5 (the default), q1, q4_1, or q: the q(x) of each age group itself"},
        {"family", 0, "FAMILY", family_help},
        {"title", 0, "TEXT", "the chart's title"},
        {"scale", 0, "SCALE",
         "linear (the default) or log: the y axis even in the measure or in its logarithm"},
        {"panels", 0, "PANELS",
         "family (the default): a panel per family, every population in each; population: a "
         "panel per population, in the first --family (else the first of the system)"},
        {"scales", 0, "SHARED",
         "shared (the default): one y range for every panel; free: each panel its own"},
        {"per", 0, "1000",
         "draw deaths per 1,000 births (q times 1000, one decimal) rather than probabilities"},
        {"intervals", 0, "",
         "draw each estimate's interval as an error bar (where the counts give its sampling "
         "error)"},
        {"force", 0, "", kForceHelp},
    };
    // The shared lists are copied in before the loop below, which looks for the output option:
    // none of the entries above has that name. Changing the copy leaves the shared entry, and so
    // the help of the report command, as it was.
    s.insert(s.end(), kErrorOptions.begin(), kErrorOptions.end());
    s.insert(s.end(), kConversionOptions.begin(), kConversionOptions.end());
    s.insert(s.end(), kInputOutputOptions.begin(), kInputOutputOptions.end());
    // -o names the picture: its ending tells SVG from PNG.
    for (OptionSpec& o : s)
      if (o.long_name == "output")
        o.help =
            "write to FILE.svg, FILE.png or FILE.pdf (made beside it, moved over it when "
            "complete)";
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
    "script, reads on a phone, and prints one population to a page or two. A page of several\n"
    "populations read from files opens with an overview: a row per population with the mean\n"
    "q(5) of one family (the first --family), linked to its section; past six populations, a\n"
    "panel per population too.\n"
    "\n";

// Unlike the chart's list, this one keeps the shared help text of -o. The options that make sense
// only with --html are listed all the same; report_command turns them down when --html is absent.
const std::vector<OptionSpec>& report_options() {
  static const std::vector<OptionSpec> specs = [] {
    std::vector<OptionSpec> s = {
        {"html", 0, "", "write one HTML page"},
        {"family", 0, "FAMILY",
         "with --html: the tables and chart panels of FAMILY only (as for 'zelk chart'); "
         "repeatable; without it all nine"},
        {"force", 0, "", "with --html: write more than 20000 populations all the same"},
        {"per", 0, "1000",
         "with --html: q(x), q(1), 4q1, q(5) and the chart as deaths per 1,000 births, to a "
         "tenth"},
    };
    s.insert(s.end(), kErrorOptions.begin(), kErrorOptions.end());
    s.insert(s.end(), kConversionOptions.begin(), kConversionOptions.end());
    s.insert(s.end(), kInputOutputOptions.begin(), kInputOutputOptions.end());
    return s;
  }();
  return specs;
}

void tell_failure(Console& console, const Population& p, const PopulationResult& r) {
  console.err << "zelk: " << failure_message(p, r) << "\n";
}

// The families named with --family, each once, in the order given.
std::vector<int> families_asked(const ParsedArgs& parsed) {
  // An empty result means that no --family was given, which families_shown counts as all of them.
  // Names are compared after translation to family numbers, so WEST, north, West gives two
  // entries, WEST and NORTH. A name that translates to 0 is unknown and ends in a usage error
  // listing the valid spellings.
  std::vector<int> families;
  if (const auto f = parsed.all_values.find("family"); f != parsed.all_values.end())
    for (const std::string& name : f->second) {
      const int family = analysis::family_named(name);
      if (family == 0) throw UsageError("unknown family '" + name + "': " + family_list(" or "));
      if (std::find(families.begin(), families.end(), family) == families.end())
        families.push_back(family);
    }
  return families;
}

// A picture or page of `count` populations: above kRefuseAbove an error unless forced,
// above kWarnAbove a warning that tells its size. `what` is "in one chart" or "on one page".
struct SizeGuard {
  // Both users fill this struct by position, as count, families, what and force, so the order of
  // the fields matters. `what` is only a view and has to outlive the guard; the callers pass
  // string literals.
  std::size_t count = 0, families = kFamilies;
  std::string_view what;
  bool force = false;

  std::string many() const { return std::to_string(count) + " populations " + std::string(what); }
  // The advice depends on what is left to try: with one family shown, --family cannot make the
  // output smaller, so only splitting the input is suggested.
  std::string fewer() const {
    if (families == 1) return "split the input (--family keeps one family already)";
    return "--family FAMILY keeps fewer of the " + std::to_string(families) +
           " families, or split the input";
  }
  // The bound itself is still allowed: 20000 populations pass and 20001 throw, unless `force` is
  // set.
  void refuse_if_too_many() const {
    if (count > kRefuseAbove && !force)
      throw FileError(many() + " are more than " + std::to_string(kRefuseAbove) + ": " + fewer() +
                      "; --force writes them all the same");
  }
  // `force` plays no part here, so a forced run of 20001 populations still gets its warning. 500
  // populations are silent, 501 are not.
  void warn(std::string_view size, std::ostream& err) const {
    if (count > kWarnAbove)
      err << "zelk: warning: " << many() << " make " << size << "; " << fewer() << "\n";
  }
};

// Keeps the guard's advice in step with the output: an empty request stands for the full set, not
// for zero families.
std::size_t families_shown(const std::vector<int>& asked) {
  return asked.empty() ? kFamilies : asked.size();
}

// Rounds to whole millions of bytes, but never below 1: 400,000 bytes round to 0 and are told as
// "1 MB", 2,500,000 as "3 MB".
std::string megabytes(double bytes) {
  return std::to_string(std::max<long long>(1, std::llround(bytes / 1e6))) + " MB";
}

// The populations of a stream, counted as they are read.
class CountedStream : public PopulationStream {
 public:
  // Only references are kept, so the wrapped stream, the guard and the error stream must outlive
  // this object. The guard is the caller's own, and its count goes up as populations are pulled.
  CountedStream(PopulationStream& inputs, SizeGuard& guard, double bytes_each, std::ostream& err)
      : inputs_(inputs), guard_(guard), bytes_each_(bytes_each), err_(err) {}
  const std::vector<std::string>& identifier_names() const override {
    return inputs_.identifier_names();
  }
  // Only a population really delivered is counted; the end of the input leaves the count alone.
  // The checks come before the return, so a throw at number 20001 keeps that population from
  // reaching the writer.
  bool next(Population& population) override {
    if (!inputs_.next(population)) return false;
    ++guard_.count;
    // Testing for equality gives the warning once, at population 501, rather than at each one
    // after it. The final count is not known yet, so the size told is a lower bound: at 40,000
    // bytes each, 500 populations make "over 20 MB".
    if (guard_.count == kWarnAbove + 1)
      guard_.warn("over " + megabytes(double(kWarnAbove) * bytes_each_), err_);
    // With --force this call does nothing and the reading goes on past the bound.
    if (guard_.count == kRefuseAbove + 1) guard_.refuse_if_too_many();
    return true;
  }

 private:
  PopulationStream& inputs_;
  SizeGuard& guard_;
  double bytes_each_;
  std::ostream& err_;
};

enum class Picture { svg, png, pdf };

// What the command line asked for, checked and translated before an input is read. The body of
// chart_command completes `options` later with what only the run can tell, such as the life tables
// used and the populations that failed.
struct ChartRequest {
  chart::Options options;
  ErrorOptions errors;
  Picture picture = Picture::svg;
  bool force = false;
};

// --per 1000, the one count of births there is a custom of.
double per_asked(const ParsedArgs& parsed) {
  // The result is a multiplier, so 1 leaves probabilities as they are. The value is compared as
  // text: "1000" is accepted, "1000.0" is not.
  const auto p = parsed.values.find("per");
  if (p == parsed.values.end()) return 1;
  if (p->second != "1000") throw UsageError("--per takes 1000, not '" + p->second + "'");
  return 1000;
}

Picture picture_asked(const ParsedArgs& parsed) {
  // Without a target the chart goes to standard output as SVG. The ending is matched in any case,
  // so b.Png is a PNG. An unknown ending is refused while the options are read, before time is
  // spent on estimates.
  const auto target = output_target(parsed);
  if (!target || ends_with_ignoring_case(*target, ".svg")) return Picture::svg;
  if (ends_with_ignoring_case(*target, ".png")) return Picture::png;
  if (ends_with_ignoring_case(*target, ".pdf")) return Picture::pdf;
  throw UsageError("cannot tell the picture's format from '" + *target +
                   "': name a .svg, a .png or a .pdf file");
}

void read_layout_options(const ParsedArgs& parsed, chart::Options& options) {
  // An absent option leaves the default of chart::Options in place. A given one is first checked
  // against both spellings, so the comparison that follows can treat whatever is not "free", or
  // not "population", as the other choice.
  if (const auto s = parsed.values.find("scales"); s != parsed.values.end()) {
    if (s->second != "shared" && s->second != "free")
      throw UsageError("unknown scales '" + s->second + "': shared or free");
    options.free_scales = s->second == "free";
  }
  if (const auto p = parsed.values.find("panels"); p != parsed.values.end()) {
    if (p->second != "family" && p->second != "population")
      throw UsageError("unknown panels '" + p->second + "': family or population");
    options.population_panels = p->second == "population";
  }
  options.per = per_asked(parsed);
}

// Throws UsageError at the first bad value, so a request that is returned has passed all these
// checks.
ChartRequest chart_request(const ParsedArgs& parsed) {
  ChartRequest request;
  if (const auto m = parsed.values.find("measure"); m != parsed.values.end()) {
    const auto measure = chart::measure_named(m->second);
    if (!measure) throw UsageError("unknown measure '" + m->second + "': q5, q1, q4_1 or q");
    request.options.measure = *measure;
  }
  request.options.families = families_asked(parsed);
  if (const auto s = parsed.values.find("scale"); s != parsed.values.end()) {
    const auto scale = chart::scale_named(s->second);
    if (!scale) throw UsageError("unknown scale '" + s->second + "': linear or log");
    request.options.scale = *scale;
  }
  read_layout_options(parsed, request.options);
  request.force = parsed.has("force");
  request.options.intervals = parsed.has("intervals");
  read_error_options(parsed, request.errors);
  // Sampling errors are asked for only when they will be drawn. The confidence level is copied
  // into the chart options after read_error_options has had its chance to set it, so that the
  // chart states the level the intervals were computed at.
  request.errors.wanted = request.options.intervals;
  request.options.confidence = request.errors.confidence;
  if (const auto t = parsed.values.find("title"); t != parsed.values.end())
    request.options.title = t->second;
  request.picture = picture_asked(parsed);
  return request;
}

// All three formats are written from the same laid-out drawing, so the choice of format comes
// after the layout and does not alter it.
std::string picture_bytes(const chart::Drawing& drawing, Picture picture) {
  if (picture == Picture::png) return chart::write_png(drawing);
  if (picture == Picture::pdf) return chart::write_pdf(drawing);
  return chart::write_svg(drawing);
}

std::string picture_name(Picture picture) {
  return picture == Picture::png ? "PNG" : picture == Picture::pdf ? "PDF" : "SVG";
}

}  // namespace

// `request` is shared by the two lambdas: read_options replaces it whole and body then adds to it.
// Both capture it by reference, which holds because run_command is called before this function
// returns.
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
    // These two vectors run in parallel: a failed population is added to neither, so series[i] and
    // estimated[i] are the same population. The naming step below depends on it.
    std::vector<Population> estimated;
    std::vector<chart::Population> series;
    Population population;
    // The conversion comes with the command input, not with the chart's own options, so it can be
    // filled in only here, and before the first estimate is made.
    request.errors.logit = in.logit;
    if (in.logit) request.options.conversion = logit_standard_text(in.logit->e0);
    while (in.inputs.next(population)) {
      const PopulationResult result = estimate_population(population, in.tables, request.errors);
      // A failure costs only its own population: it is told on the error stream, kept by label for
      // the chart's note, and remembered for the exit status.
      if (result.failed) {
        any_failed = true;
        tell_failure(in.console, population, result);
        request.options.not_estimated.push_back(
            population_label(population, in.inputs.identifier_names()));
        continue;
      }
      // The name stays empty for now, because legend_names works on the whole list of estimated
      // populations at once.
      series.push_back(chart_population(population, result, ""));
      estimated.push_back(population);
    }
    request.options.life_tables = table_set_text(in.tables.description());
    // Failed populations count too, since each adds its label to the note. Of 20001 populations
    // with one failure, 20000 would be drawn, yet the run is still refused without --force.
    const SizeGuard guard{series.size() + request.options.not_estimated.size(),
                          families_shown(request.options.families), "in one chart", request.force};
    guard.refuse_if_too_many();  // before anything is drawn
    const std::vector<std::string> names = legend_names(estimated);
    for (std::size_t i = 0; i < series.size(); ++i) series[i].name = names[i];
    const chart::Drawing drawing = chart::lay_out(series, request.options);
    Output output(in.output_target, in.console.out);
    // The picture is complete in memory before it is committed. Its exact size can therefore be
    // told in the warning, and the warning is out before the file takes its place.
    output.buffer() = picture_bytes(drawing, request.picture);
    guard.warn(megabytes(double(output.buffer().size())) + " of " + picture_name(request.picture),
               in.console.err);
    output.commit();
    // True when at least one population failed, which ends the command with status 1 although the
    // chart was written.
    return any_failed;
  };
  return run_command(command, args, console);
}

namespace {

// The population's row of the page's overview, and its estimates for the overview's panels.
void overview_population(PageOptions& page, const Population& p, LoadedTables& tables,
                         const ErrorOptions& errors, const std::vector<std::string>& names) {
  // A failed population still gets its row, since overview_row is handed the result whatever it
  // is, but it is left out of the panels, which need estimates.
  const PopulationResult result = estimate_population(p, tables, errors);
  const std::string label = population_label(p, names);
  page.overview.rows.push_back(overview_row(p, result, overview_family(page.families), label));
  if (!result.failed) page.overview.estimated.push_back(chart_population(p, result, label));
}

}  // namespace

int report_command(const std::vector<std::string>& args, Console& console) {
  PageOptions page;
  ErrorOptions errors;
  CommandSpec command;
  command.name = "report";
  command.options = report_options();
  command.help = std::string(kReportHelp) + std::string(kInputHelp) + "\nOptions:\n";
  command.help_end = std::string(kStatusHelp);
  command.read_options = [&](const ParsedArgs& parsed) {
    // Options that only shape the page are refused without --html rather than ignored, so that
    // nobody takes the plain report for a filtered or rescaled one.
    if (!parsed.has("html") && (parsed.has("family") || parsed.has("force")))
      throw UsageError("--family and --force go with --html");
    if (!parsed.has("html") && parsed.has("per")) throw UsageError("--per goes with --html");
    page.families = families_asked(parsed);
    page.per = per_asked(parsed);
    read_error_options(parsed, errors);
    if (!parsed.has("html") && (parsed.has("deft") || parsed.has("confidence")))
      throw UsageError("--deft and --confidence go with --html");
    if (!parsed.has("html") && (parsed.has("conversion") || parsed.has("standard-e0")))
      throw UsageError("--conversion and --standard-e0 go with --html");
  };
  command.body = [&](const CommandInput& in) {
    // The plain report has no page to size, so it skips the guard, the counting and the overview.
    if (!in.args.has("html"))
      return write_populations(
          in, [] { return make_writer(Format::report); }, default_jobs(), ErrorOptions{false});
    // Set before page_bytes is called and before a writer is made, as both are given `page`.
    page.tables = in.tables.description();
    SizeGuard guard{0, families_shown(page.families), "on one page", in.args.has("force")};
    const auto& files = in.args.operands;
    // A single "-" among the operands sends the whole run down the streaming path below, because
    // standard input cannot be read a second time for counting.
    if (std::find(files.begin(), files.end(), "-") == files.end()) {
      // The files are read once more to be counted: the page streams, and its size must be
      // known before its first line.
      const std::unique_ptr<PopulationStream> counting = open_inputs(files, -1, *in.csv);
      Population p;
      // This pass reads its own stream and leaves in.inputs untouched for the writing pass.
      // Estimates are made for the overview of the first 500 populations at most; beyond that the
      // loop only counts. On a page with an overview, each population is thus estimated here and
      // again when it is written.
      while (counting->next(p)) {
        ++guard.count;
        if (guard.count <= kWarnAbove)
          overview_population(page, p, in.tables, errors, counting->identifier_names());
      }
      guard.refuse_if_too_many();
      // A page that large has no overview: its table would be a page of its own, and more.
      if (guard.count > kWarnAbove) page.overview = {};
      // Comes after the overview may have been emptied, so the size is worked out from the page as
      // it will be written.
      guard.warn("about " + megabytes(double(guard.count) * page_bytes(page)), in.console.err);
      return write_populations(
          in, [&] { return make_html_writer(page); }, default_jobs(), errors);
    }
    // Standard input is read once: counted as it comes, warned of and refused before the
    // population past the bound is written.
    CountedStream counted(in.inputs, guard, page_bytes(page), in.console.err);
    // The same input in all but its stream, which is replaced by the counting one. The fields are
    // given by position and `counted` is a local, so it has to live until write_populations
    // returns.
    const CommandInput counted_input{in.args,          in.console, in.tables, counted,
                                     in.output_target, in.csv,     in.logit};
    return write_populations(
        counted_input, [&] { return make_html_writer(page); }, default_jobs(), errors);
  };
  return run_command(command, args, console);
}

}  // namespace zelk::analysis
