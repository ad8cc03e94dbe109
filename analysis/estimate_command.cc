// zelk estimate: many data sets in one run, to CSV, JSON or the report.
#include "analysis/command.h"
#include "analysis/population.h"
#include "analysis/result.h"
#include "analysis/writers.h"
#include "engine/estimation.h"

namespace zelk::analysis {

namespace {

const OptionSpec kFormatOption = {"format", 'f', "FORMAT",
                                  "csv (the default), json, or report: the fixed-layout report of "
                                  "each data set as OUTPUT.RES holds it"};

const OptionSpec kJobsOption = {"jobs", 'j', "N",
                                "estimate with N threads (default: one per processor, at most 8)"};

const std::string_view kHelp =
    "Usage: zelk estimate [OPTIONS] FILE...\n"
    "\n"
    "Estimates child mortality for every population of the FILEs (- for standard input):\n"
    "data set files as NUVIR writes them (the file name identifies each), or tidy CSV files\n"
    "with a header line and one row per population and age group, delimited by commas,\n"
    "semicolons or tabs. CSV columns, in any order and letter case: age_group (15-19 ..\n"
    "45-49), month, year, sex (1/2/3 or male/female/both), mean_age, title and deft (all\n"
    "optional), and the data columns of a data type: women,ceb,surviving (1),\n"
    "women,ceb,dead (2), women,surviving,dead (3), parity,proportion_dead (4) or\n"
    "parity,average_surviving (5). Every other column is an identifier (or those --id\n"
    "names): the rows that share all identifier values and the sex form one population.\n"
    "Empty, NA, . and NaN mean no value.\n"
    "\n"
    "Options:\n";

const std::string_view kHelpEnd =
    "\n"
    "CSV output has one row per population, family and age group; JSON one object per\n"
    "population with its estimates as an array. A population that fails a check gets one\n"
    "row with status 'error' and a message naming its line and column.\n"
    "\n"
    "Exit status: 0 when every population was estimated, 1 when at least one failed its\n"
    "checks (the others are still written), 2 for a usage or file error (nothing written).\n";

std::vector<OptionSpec> estimate_options() {
  std::vector<OptionSpec> specs = {kFormatOption, kJobsOption};
  specs.insert(specs.end(), kInputOutputOptions.begin(), kInputOutputOptions.end());
  return specs;
}

}  // namespace

int estimate_command(const std::vector<std::string>& args, Console& console) {
  const std::vector<OptionSpec> specs = estimate_options();
  Format format = Format::csv;
  int jobs = default_jobs();
  CommandSpec command;
  command.name = "estimate";
  command.options = specs;
  command.help = std::string(kHelp);
  command.help_end = std::string(kHelpEnd);
  command.read_options = [&](const ParsedArgs& parsed) {
    if (const auto f = parsed.values.find("format"); f != parsed.values.end()) {
      if (f->second == "json")
        format = Format::json;
      else if (f->second == "report")
        format = Format::report;
      else if (f->second != "csv")
        throw UsageError("unknown format '" + f->second + "': csv, json or report");
    }
    if (const auto j = parsed.values.find("jobs"); j != parsed.values.end()) {
      const std::string& text = j->second;
      jobs = 0;
      for (char c : text) {
        if (c < '0' || c > '9' || jobs > 1000) throw UsageError("--jobs needs a number from 1");
        jobs = jobs * 10 + (c - '0');
      }
      if (jobs < 1) throw UsageError("--jobs needs a number from 1");
    }
  };
  command.body = [&](const CommandInput& in) {
    return write_populations(
        in, [format] { return make_writer(format); }, jobs);
  };
  return run_command(command, args, console);
}

}  // namespace zelk::analysis
