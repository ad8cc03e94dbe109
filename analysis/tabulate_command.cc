// zelk tabulate: a survey's own women's files summed into the CSV that zelk estimate reads,
// by age group or by cluster and age group.
#include "analysis/command.h"
#include "analysis/survey_options.h"
#include "batch/output.h"
#include "batch/survey_table.h"

namespace zelk::analysis {

namespace {

// Only tabulate adds this option; its presence is passed on to survey_table_csv as a flag.
const OptionSpec kClustersOption = {
    "clusters", 0, "",
    "one row per stratum, cluster and age group (columns stratum and cluster): the table the "
    "jackknife needs, which zelk estimate reads as it reads the survey's own file"};

// The list of options is generated from the specs and printed between this text and kHelpEnd.
const std::string_view kHelp =
    "Usage: zelk tabulate --survey dhs|mics [OPTIONS] FILE...\n"
    "\n"
    "Sums a survey's own women's files (Stata .dta or SPSS .sav, with the variables that\n"
    "zelk estimate --help lists) into a CSV that zelk estimate reads: one row per population\n"
    "and age group with its identifiers (the --by variables), title (the file's name), sex,\n"
    "date (the weighted mean interview date, a decimal year) and the weighted women, ceb and\n"
    "dead. Numbers are written in full, so that the estimates from the CSV are those from the\n"
    "file. With --clusters the rows are by cluster too, and zelk estimate jackknifes the\n"
    "errors from them as from the file itself: a table to share where the women's own file\n"
    "may not be.\n"
    "\n"
    "Options:\n";

// These statuses must agree with what tabulate_command returns: kAllEstimated, kSomeFailed, and
// the results of its two failure handlers.
const std::string_view kHelpEnd =
    "\n"
    "Exit status: 0 when every population was tabulated, 1 when one was left out for a\n"
    "problem standard error names (weights of 0 or below, one cluster), 2 for a usage or file\n"
    "error (nothing written).\n";

// Starts from the shared survey options, so a new one there is accepted here too unless it is
// removed by name.
std::vector<OptionSpec> tabulate_options() {
  std::vector<OptionSpec> specs(kSurveyOptions.begin(), kSurveyOptions.end());
  // The strata are kept as the file has them; --jackknife is estimate's to choose.
  std::erase_if(specs, [](const OptionSpec& s) { return s.long_name == "jackknife"; });
  specs.push_back(kClustersOption);
  // Taken by position: kInputOutputOptions must keep --output first and --help last.
  specs.push_back(kInputOutputOptions[0]);      // --output
  specs.push_back(kInputOutputOptions.back());  // --help
  return specs;
}

// A missing --survey is reported ahead of a missing FILE, and errors in the survey options come
// before both.
SurveyOptions read_options(const ParsedArgs& parsed) {
  std::optional<SurveyOptions> survey = read_survey_options(parsed);
  if (!survey) throw UsageError("--survey dhs|mics is needed: tabulate reads a survey's own file");
  if (parsed.operands.empty()) throw UsageError("no input FILE given");
  return *survey;
}

// Writes the table; true when a population was left out.
bool tabulate(const ParsedArgs& parsed, const SurveyOptions& survey, Console& console) {
  const WomenLoader load = survey_loader();
  // Every file is loaded and tallied before the output is made, so a damaged last file stops the
  // command with nothing written.
  std::vector<TabulatedFile> files;
  for (const std::string& file : parsed.operands)
    files.push_back({file_name(file), tally_survey(file, load(file, survey), survey)});
  // The whole table is handed over in one write and then committed; an exception before the commit
  // skips it.
  Output output(output_target(parsed), console.out);
  output.write(survey_table_csv(survey.by, files, parsed.has("clusters")));
  output.commit();
  // Notices and problems are printed after the commit, file by file in the order given. A
  // population with a problem changes the exit status but does not stop the others.
  bool left_out = false;
  for (const TabulatedFile& f : files) {
    for (const std::string& notice : f.tally.notices) console.err << notice << "\n";
    for (const SurveyPopulation& p : f.tally.populations)
      if (!p.problem.empty()) {
        console.err << p.problem << ": left out\n";
        left_out = true;
      }
  }
  return left_out;
}

}  // namespace

int tabulate_command(const std::vector<std::string>& args, Console& console) {
  // One list serves both the parsing and the help, so the help cannot name an option that parsing
  // refuses.
  const std::vector<OptionSpec> specs = tabulate_options();
  ParsedArgs parsed;
  SurveyOptions survey;
  try {
    parsed = parse_args(args, specs);
    // Looked at before read_options, so --help works without --survey or a FILE.
    if (parsed.has("help")) {
      write_text(console.out, std::string(kHelp) + options_help(specs) + std::string(kHelpEnd));
      return kAllEstimated;
    }
    survey = read_options(parsed);
    // Having left a population out is still a finished run: the table has been committed by then.
    return tabulate(parsed, survey, console) ? kSomeFailed : kAllEstimated;
  } catch (const UsageError& error) {
    return usage_failure("tabulate", error.what(), console);
  } catch (...) {
    return input_failure("tabulate", console);
  }
}

}  // namespace zelk::analysis
