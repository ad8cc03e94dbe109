// zelk estimate: many data sets in one run, to CSV, JSON or the report.
#include "analysis/command.h"
#include "analysis/survey_options.h"
#include "batch/population.h"
#include "batch/population_estimation.h"
#include "batch/population_summary.h"
#include "batch/text.h"
#include "batch/writers.h"
#include "engine/estimation.h"

namespace zelk::analysis {

namespace {

// The long name is also the key format_named looks up in parsed.values, so a rename has to be made
// in both places. The three words in the help text are the ones that function accepts, compared
// exactly.
const OptionSpec kFormatOption = {"format", 'f', "FORMAT",
                                  "csv (the default), json, or report: the fixed-layout report of "
                                  "each data set as OUTPUT.RES holds it"};

// Unlike the other options here, this one is read from all_values, which keeps every occurrence,
// so that --family NORTH --family WEST adds up instead of the last one winning.
const OptionSpec kFamilyOption = {"family", 0, "F[,F]",
                                  "only the rows of these families (NORTH ... WEST, LATIN_AM ... "
                                  "GENERAL), repeatable; by default all nine"};

const OptionSpec kOutputDelimiterOption = {
    "output-delimiter", 0, "D",
    "the delimiter of the CSV written: , (the default) or ; which writes decimal commas, as "
    "the spreadsheets of many countries read them"};

// The default in force comes from default_jobs() in EstimateRequest; this wording has to follow
// it.
const OptionSpec kJobsOption = {"jobs", 'j', "N",
                                "estimate with N threads (default: one per processor, at most 8)"};

// The empty argument name goes with a plain switch: read_request asks only whether it was given,
// with has(), and reads no value.
const OptionSpec kSummaryOption = {
    "summary", 0, "",
    "one row per population and family instead: the means of the estimates of the --groups "
    "placed in the family's table, the standard error and interval of the mean q(5), and the "
    "range of the mean q(5) across the families of its model system"};

// The default range named here is whatever GroupRange holds when it is constructed; read_request
// leaves it alone unless the option is given. A change of one needs a change of the other.
const OptionSpec kGroupsOption = {"groups", 0, "A..B",
                                  "with --summary: the age groups averaged (default 20-24..35-39)"};

// Built at run time because the first and last age labels come from the vocabulary, which keeps
// the help in step with the labels the program uses. The text stops right after "Options:", and
// kHelpEnd opens with a blank line, so the list of options belongs between the two.
std::string help() {
  return "Usage: zelk estimate [OPTIONS] FILE...\n"
         "\n"
         "Estimates child mortality for every population of the FILEs (- for standard input):\n"
         "data set files as NUVIR writes them (the file name identifies each), or tidy CSV files\n"
         "with a header line and one row per population and age group, delimited by commas,\n"
         "semicolons or tabs. CSV columns, in any order and letter case: age_group (" +
         std::string(vocabulary::age_group(1).label) + " ..\n" +
         std::string(vocabulary::age_group(kAgeGroups).label) +
         ", also 15 - 19 or 15 to 19, or codes 1-7 on every row;\n"
         "rows of 10-14, 50-54, 50+ or a total are left out with a note), month and year (or\n"
         "date, a decimal year, or cmc, a century-month code; years from 1900 to next year),\n"
         "sex (1/2/3, male/female/both, m/f/b, t or total), mean_age, title and deft (all\n"
         "optional), and the data columns of a data type: women,ceb,surviving (1),\n"
         "women,ceb,dead (2), women,surviving,dead (3), parity,proportion_dead (4) or\n"
         "parity,average_surviving (5). Every other column is an identifier (or those --id\n"
         "names): the rows that share all identifier values, the sex and the enumeration date\n"
         "form one population, wherever they stand; standard error names the identifier\n"
         "columns taken. A file with a header and no population fails. Empty, NA, . and NaN\n"
         "mean no value. Files may be UTF-8, UTF-16 with its mark or Windows-1252\n"
         "(--encoding), and gzipped.\n"
         "\n"
         "Options:\n";
}

// Fixed text with nothing to look up, so a view of the literal is enough; estimate_command copies
// it into a string for the CommandSpec.
const std::string_view kHelpEnd =
    "\n"
    "CSV output has one row per population, family and age group; JSON one object per\n"
    "population with its estimates as an array. A population that fails a check gets one\n"
    "row with status 'error' and a message naming its line and column. An age group without\n"
    "children ever born has status 'no_estimate' and no estimates of its own; only one of\n"
    "20-24 or 25-29, the parity ratios' divisors, fails its population.\n"
    "\n"
    "Where the counts of women, children ever born and children dead are known (data types 1\n"
    "to 3, or 4 and 5 with a CSV women column), every estimate has its standard error q_se and\n"
    "interval q_lower..q_upper, their ends placed in the same model life table, and q5_se.\n"
    "They are sampling error only, under simple random sampling of women times deft.\n"
    "With fewer than 10 deaths or survivors among B / deft^2 births the interval is k times\n"
    "the exact (Clopper-Pearson) interval of D; no deaths gives q 0, no q_se, an interval\n"
    "from 0 and the message 'no deaths'. A summary resting on fewer age groups than --groups\n"
    "names has status 'partial'; the range of a model system needs two families placed.\n"
    "\n"
    "With --conversion logit, q1, q4_1 and q5 (and the ends of their intervals) come from the\n"
    "Brass logit shift alpha of q(x) from the standard; every estimate has them, and level and\n"
    "e0 are empty. The column conversion names the way taken.\n"
    "\n"
    "With --survey dhs|mics the FILEs are a survey's own women's files, Stata .dta or SPSS\n"
    "  .sav (told by their bytes): DHS v013 age group, v201 children ever born, v206+v207\n"
    "  dead (sons v202+v204+v206, daughters v203+v205+v207), weight v005/1e6, cluster v021,\n"
    "  stratum v022, interview date v008 (CMC); MICS6 WAGE, CEB, CDEAD (CM5A+CM7A+CM9A,\n"
    "  CM5B+CM7B+CM9B), weight wmweight, cluster PSU (else HH1), stratum stratum, date WDOI,\n"
    "  completed interviews WM17 = 1 only. Missing codes leave a woman out, with a count.\n"
    "  The date is the weighted mean interview date. Errors come from the jackknife over\n"
    "  clusters (se_method jackknife; q1_se, q4_1_se and q5_se from the replicates placed\n"
    "  again, deft the jackknife SE of q over its simple-random-sampling SE).\n"
    "A CSV with a cluster column (and stratum) holds clusters, as zelk tabulate --clusters\n"
    "  writes them: its rows of counts are summed into their population and its errors are\n"
    "  jackknifed as from the survey's own file.\n"
    "\n"
    "Exit status: 0 when every population was estimated, 1 when at least one failed its\n"
    "checks (the others are still written), 2 for a usage or file error (nothing written).\n";

// An option needs two things to work: its spec in this list and code that reads it, in
// read_request for the command's own options. The shared groups are appended whole, so a spec
// added to one of them turns up here without a change.
std::vector<OptionSpec> estimate_options() {
  std::vector<OptionSpec> specs = {kFormatOption, kSummaryOption, kGroupsOption,
                                   kFamilyOption, kJobsOption,    kOutputDelimiterOption};
  specs.insert(specs.end(), kErrorOptions.begin(), kErrorOptions.end());
  specs.insert(specs.end(), kConversionOptions.begin(), kConversionOptions.end());
  specs.insert(specs.end(), kInputOutputOptions.begin(), kInputOutputOptions.end());
  specs.insert(specs.end(), kSurveyOptions.begin(), kSurveyOptions.end());
  return specs;
}

// The columns taken as identifiers, so that an optional column misspelt past the rule shows.
void tell_identifiers(const std::vector<std::string>& names, Console& console) {
  std::vector<std::string> columns = names;  // a data set file's name is no column
  std::erase(columns, "data_set");
  // Silent only when "data_set" was the sole name. {"data_set"} returns here, {"data_set",
  // "region"} goes on to tell of region, and an empty list goes on too, since a CSV without
  // identifiers is worth a line.
  if (columns.size() < names.size() && columns.empty()) return;  // data set files only
  std::string line = columns.empty() ? "no identifier columns" : "identifier columns: ";
  for (std::size_t i = 0; i < columns.size(); ++i) line += (i ? ", " : "") + columns[i];
  // Goes to standard error, so the line does not get mixed into estimates written to standard
  // output.
  console.err << "zelk: " << line << " (--id names them)\n";
}

// What `zelk estimate` is asked besides the inputs.
struct EstimateRequest {
  // The initial values are the defaults of the command line: read_request overwrites a member only
  // where an option asks for it.
  Format format = Format::csv;
  int jobs = default_jobs();
  ErrorOptions errors;
  bool summary = false;
  GroupRange groups;
  std::vector<int> families;  // empty: every family
  CsvStyle style;
};

// Without the option the answer is csv. The comparison is exact, so "JSON" or an empty value ends
// in the usage error.
Format format_named(const ParsedArgs& parsed) {
  const auto f = parsed.values.find("format");
  if (f == parsed.values.end() || f->second == "csv") return Format::csv;
  if (f->second == "json") return Format::json;
  if (f->second == "report") return Format::report;
  throw UsageError("unknown format '" + f->second + "': csv, json or report");
}

// Accepts digits alone: a sign, a blank or a decimal point throws. Leading zeros do no harm, "007"
// gives 7.
int jobs_named(const std::string& text) {
  int jobs = 0;
  for (char c : text) {
    // The bound is tested before the multiplication, so jobs cannot overflow however long the text
    // is. At most 1000 * 10 + 9 = 10009 gets through; for "10010" jobs is already 1001 when the
    // last digit comes, and it throws.
    if (c < '0' || c > '9' || jobs > 1000) throw UsageError("--jobs needs a number from 1");
    jobs = jobs * 10 + (c - '0');
  }
  // Catches "0" and also the empty text, for which the loop never ran and jobs is still 0.
  if (jobs < 1) throw UsageError("--jobs needs a number from 1");
  return jobs;
}

// --family F[,F], repeatable: each family once, in the report's order.
std::vector<int> families_named(const ParsedArgs& parsed) {
  std::vector<int> families;
  const auto f = parsed.all_values.find("family");
  // The empty vector stands for all families, here as in EstimateRequest, so a missing option
  // needs no list of nine.
  if (f == parsed.all_values.end()) return families;
  for (const std::string& value : f->second)
    for (const std::string& name : split_trimmed(value, ',')) {
      const int family = family_named(name);
      // family_named answers 0 for a name it does not know; one bad name refuses the whole command
      // line, even if the others are good.
      if (family == 0) throw UsageError("unknown family '" + name + "'");
      families.push_back(family);
    }
  return in_report_order(families);
}

// Takes the format already decided, because a delimiter has a meaning for csv alone. With json the
// option is refused even when it names the default comma.
CsvStyle style_named(const ParsedArgs& parsed, Format format) {
  const auto d = parsed.values.find("output-delimiter");
  if (d == parsed.values.end()) return {};
  if (format != Format::csv) throw UsageError("--output-delimiter goes with csv");
  if (d->second != "," && d->second != ";")
    throw UsageError("unknown output delimiter '" + d->second + "': , or ;");
  // The test above left exactly "," or ";", so the text has a first character and nothing after
  // it.
  return {d->second[0]};
}

// Turns the parsed options into a request and refuses combinations that do not go together. The
// order matters: the format and the summary switch are read first, because the checks after them
// depend on both.
EstimateRequest read_request(const ParsedArgs& parsed) {
  EstimateRequest r;
  r.format = format_named(parsed);
  if (const auto j = parsed.values.find("jobs"); j != parsed.values.end())
    r.jobs = jobs_named(j->second);
  read_error_options(parsed, r.errors);
  r.summary = parsed.has("summary");
  if (r.summary && r.format == Format::report)
    throw UsageError("--summary is written as csv or json, not as the report");
  if (const auto g = parsed.values.find("groups"); g != parsed.values.end()) {
    // Refused instead of ignored: without --summary nothing would use the range, and the user
    // would take the rows for a selection of age groups.
    if (!r.summary) throw UsageError("--groups goes with --summary");
    r.groups = read_group_range(g->second, "--groups");
  }
  // Naming the default outright, --conversion level, is allowed with the report. has() comes first
  // so that at() is reached only when the key is there.
  if (r.format == Format::report && parsed.has("conversion") &&
      parsed.values.at("conversion") != "level")
    throw UsageError("--conversion logit is written as csv or json, not as the report");
  r.families = families_named(parsed);
  if (!r.families.empty() && r.format == Format::report)
    throw UsageError("--family goes with csv or json; the report shows every family");
  r.style = style_named(parsed, r.format);
  // Set after read_error_options has filled the same struct, so the format has the last word: csv
  // and json ask for errors, the report does not.
  r.errors.wanted = r.format != Format::report;
  return r;
}

}  // namespace

// Describes the command to run_command through callbacks that share the local request:
// read_options fills it and body uses it, so read_options has to run first. The callbacks hold
// references to locals of this function, which stay alive because run_command is called before it
// returns.
int estimate_command(const std::vector<std::string>& args, Console& console) {
  const std::vector<OptionSpec> specs = estimate_options();
  EstimateRequest request;
  CommandSpec command;
  command.name = "estimate";
  command.options = specs;
  command.help = help();
  command.help_end = std::string(kHelpEnd);
  command.read_options = [&](const ParsedArgs& parsed) {
    request = read_request(parsed);
    // Only survey options replace the way the inputs are opened; otherwise command.open stays
    // empty, which body later takes as the sign that ordinary files were read.
    if (auto survey = read_survey_options(parsed)) {
      // The options are copied into the callback, since the local survey ends with this if while
      // the callback is called later. The args inside are the parsed ones and hide the command's
      // raw arguments.
      command.open = [survey = *survey](const ParsedArgs& args) {
        return open_survey(args.operands, survey, survey_loader());
      };
    }
  };
  command.body = [&](const CommandInput& in) {
    const EstimateRequest& r = request;
    // Each branch hands over a function that makes a writer, not a writer, so write_populations
    // decides when and how often to make one. The summary and the plain output differ in that
    // function alone; threads and error options are the same.
    const bool any_failed =
        r.summary
            ? write_populations(
                  in, [&] { return make_summary_writer(r.format, r.groups, r.families, r.style); },
                  r.jobs, r.errors)
            : write_populations(
                  in, [&] { return make_writer(r.format, r.families, r.style); }, r.jobs, r.errors);
    // Skipped for a survey, whose identifiers are not guessed from columns, and when in.csv->ids
    // is set, as the user then chose the columns. in.csv is tested first because it may be null.
    if (!command.open && (!in.csv || !in.csv->ids))
      tell_identifiers(in.inputs.identifier_names(), in.console);
    return any_failed;
  };
  return run_command(command, args, console);
}

}  // namespace zelk::analysis
