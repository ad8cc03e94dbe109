/*
 * Turns a command line into a run and an exit status. command_main picks the command by its first
 * argument; run_command then parses the rest, reads the typed options, loads the tables, opens the
 * inputs and calls the command's body, for which write_populations does the streaming work. The
 * parser knows options just by the OptionSpec lists handed to it and stores their text by long
 * name; the readers that follow look up those names and check the values. Bad arguments travel as
 * UsageError and are reported before any table or input is opened. Later failures go through
 * input_failure.
 */
#include "analysis/command.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>
#include <system_error>
#include <thread>

#include "batch/csv.h"
#include "batch/decoding.h"
#include "batch/output.h"
#include "batch/pipeline.h"
#include "batch/population.h"
#include "batch/population_estimation.h"
#include "batch/population_summary.h"
#include "batch/run_options.h"
#include "batch/text.h"
#include "batch/writers.h"
#include "engine/estimation.h"
#include "engine/files.h"
#include "engine/number_text.h"
#include "engine/table_set.h"

namespace zelk::analysis {

namespace {

// The match is exact, so an abbreviation such as --out does not find output. The pointer leads
// into the caller's specs and is null when nothing matches.
const OptionSpec* find_long(std::span<const OptionSpec> specs, std::string_view name) {
  for (const OptionSpec& s : specs)
    if (s.long_name == name) return &s;
  return nullptr;
}

// A short_name of 0 means the option has none, so such a spec is passed over whatever letter is
// asked for.
const OptionSpec* find_short(std::span<const OptionSpec> specs, char name) {
  for (const OptionSpec& s : specs)
    if (s.short_name != 0 && s.short_name == name) return &s;
  return nullptr;
}

// The error_code form of read_symlink does not throw when the link cannot be read; the result is
// then an empty path.
std::filesystem::path program_path(const Console& console) {
  if (!console.program.empty()) return console.program;
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self;
}

}  // namespace

// write may take fewer bytes than it is given, so the loop drops what was taken and offers the
// rest. A result of 0 or less ends it, which keeps a descriptor that accepts nothing from holding
// the loop for ever.
void write_text(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// For the command estimate and an unknown option the output is "zelk estimate: unknown option
// --foo", then the line with the hint. The status is returned so that a caller can pass it
// straight on.
int usage_failure(std::string_view command, std::string_view what, Console& console) {
  console.err << "zelk " << command << ": " << what << "\nTry 'zelk " << command << " --help'.\n";
  return kUsageOrFileError;
}

int input_failure(std::string_view command, Console& console) {
  try {
    // Throws the exception now being handled once more, so that the handlers below can sort it by
    // type. With no exception in flight this would end the program through std::terminate.
    throw;
  } catch (const ColumnNameError& error) {
    // This handler must stay ahead of the one for std::runtime_error, because the first handler
    // that matches is taken.
    return usage_failure(command, error.what(), console);
  } catch (const std::runtime_error& error) {  // FileError, or cairo's
    console.err << "zelk: " << error.what() << "\n";
  } catch (const std::bad_alloc&) {
    // std::bad_alloc is not a std::runtime_error and needs its own handler. The message is a plain
    // literal, so no string has to be built when memory is short.
    console.err << "zelk: out of memory\n";
  }
  return kUsageOrFileError;
}

// For the arguments -oout.csv --id=a,b x.csv the result is output = "out.csv", id = "a,b" and the
// operand x.csv. Operands and options may be mixed, and the operands keep their order.
ParsedArgs parse_args(std::span<const std::string> args, std::span<const OptionSpec> specs) {
  ParsedArgs parsed;
  bool options = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The size test also makes an empty argument an operand, and it guards the reads of arg[1]
    // below. Once "--" has been seen, everything is an operand, even a second "--".
    if (!options || arg == "-" || arg.size() < 2 || arg[0] != '-') {
      parsed.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options = false;
      continue;
    }
    const OptionSpec* spec;
    std::optional<std::string> value;
    std::string shown;
    if (arg[1] == '-') {
      const std::size_t equals = arg.find('=');
      // In --id=a the sign is at 4, so two characters from position 2 give "id". Without a sign,
      // npos serves as the count and takes the whole rest.
      const std::string name = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
      shown = "--" + name;
      spec = find_long(specs, name);
      // --output= gives a value that is present but empty, so the next argument is not taken in
      // its place.
      if (equals != std::string::npos) value = arg.substr(equals + 1);
    } else {
      shown = arg.substr(0, 2);
      spec = find_short(specs, arg[1]);
      // All that follows the letter is the value. Short flags therefore cannot be joined: -hx is
      // refused because -h takes no value.
      if (arg.size() > 2) value = arg.substr(2);
    }
    if (!spec) throw UsageError("unknown option " + shown);
    // A flag is recorded with an empty text so that has() finds it; it gets no entry in
    // all_values.
    if (spec->value_name.empty()) {
      if (value) throw UsageError("the option " + shown + " takes no value");
      parsed.values[std::string(spec->long_name)] = "";
      continue;
    }
    if (!value) {
      if (i + 1 == args.size()) throw UsageError("the option " + shown + " needs a value");
      // The next argument is taken whatever it looks like, so "--deft -1" stores "-1" and "-o -"
      // stores "-". Advancing i keeps it from being parsed again.
      value = args[++i];
    }
    parsed.values[std::string(spec->long_name)] = *value;
    parsed.all_values[std::string(spec->long_name)].push_back(*value);
  }
  return parsed;
}

// The names fill a left column of 26 characters: "  -h, --help" has 12 and is padded with 14
// blanks. A longer one is followed by two blanks, and its help text starts further right.
std::string options_help(std::span<const OptionSpec> specs) {
  std::string help;
  for (const OptionSpec& s : specs) {
    std::string left = "  ";
    left += s.short_name ? std::string("-") + s.short_name + ", " : "    ";
    left += "--" + std::string(s.long_name);
    if (!s.value_name.empty()) left += " " + std::string(s.value_name);
    if (left.size() < 26)
      left.resize(26, ' ');
    else
      left += "  ";
    // The help text wrapped at word ends to lines of at most 88 columns.
    std::string line = left;
    // True until the line has its first word of help text. That word is placed without a blank and
    // without the width test, so a word too long for any line is still written and the loop moves
    // on.
    bool line_start = true;
    std::string_view words = s.help;
    while (!words.empty()) {
      const std::size_t end = std::min(words.find(' '), words.size());
      const std::string_view word = words.substr(0, end);
      // The blank after the word goes too. The last word has none, and remove_prefix must not be
      // given more than the view holds, hence the min.
      words.remove_prefix(std::min(end + 1, words.size()));
      // The 1 is the blank before the word: on a line of 80 characters a word of 7 still fits, at
      // 88, and one of 8 goes to the next line.
      if (!line_start && line.size() + 1 + word.size() > 88) {
        help += line + "\n";
        line = std::string(26, ' ');
        line_start = true;
      }
      if (!line_start) line += ' ';
      line += word;
      line_start = false;
    }
    help += line + "\n";
  }
  return help;
}

namespace {

// OptionSpec keeps just a view of its help, so the text built here must outlive the option table.
// The static string does; a local one would leave the view dangling.
std::string_view life_tables_help() {
  static const std::string help = "the model life table set: " + std::string(kTableSets[0].name) +
                                  " (the default; " + std::string(kTableSets[0].rows) + ") or " +
                                  std::string(kTableSets[1].name) + " (" +
                                  std::string(kTableSets[1].rows) + ")";
  return help;
}

}  // namespace

// The long names are also the keys under which csv_options, run_options, output_target and
// run_command look up the values. A name changed here alone would be accepted by the parser and
// then ignored by its reader.
const std::array<OptionSpec, 7> kInputOutputOptions = {{
    {"output", 'o', "FILE",
     "write to FILE (made beside it, moved over it when complete) instead of standard output"},
    {"tables", 0, "DIR",
     "the model life tables TAB11 .. TAB39 in DIR; by default those installed with zelk, "
     "then the current directory"},
    {"life-tables", 0, "SET", life_tables_help()},
    {"id", 0, "COL[,COL...]",
     "the identifier columns of the CSV files; then every other column must be one zelk "
     "knows"},
    {"delimiter", 0, "D",
     "the CSV delimiter: , or ; or tab (by default the header line tells; with semicolons "
     "a decimal may be written 0,5)"},
    {"encoding", 0, "E",
     "the CSV files' text: utf-8, windows-1252 or latin1 (by default UTF-8, and text that is "
     "not UTF-8 is read as Windows-1252; gzip and UTF-16 with its mark are told by the bytes)"},
    {"help", 'h', "", "show this help and end"},
}};

// An option that was not given leaves the default of CsvOptions in place. For jackknife,
// stratified becomes true for the exact value "jkn" and false for any other.
CsvOptions csv_options(const ParsedArgs& args) {
  CsvOptions options;
  if (const auto d = args.values.find("delimiter"); d != args.values.end()) {
    if (d->second == ",")
      options.delimiter = ',';
    else if (d->second == ";")
      options.delimiter = ';';
    else if (d->second == "tab" || d->second == "\t")
      options.delimiter = '\t';
    else
      throw UsageError("unknown delimiter '" + d->second + "': , or ; or tab");
  }
  if (const auto e = args.values.find("encoding"); e != args.values.end())
    if (!encoding_named(e->second, options.encoding))
      throw UsageError("unknown encoding '" + e->second + "': utf-8, windows-1252 or latin1");
  if (const auto id = args.values.find("id"); id != args.values.end()) {
    std::vector<std::string> names = split_trimmed(id->second, ',');
    for (const std::string& name : names)
      if (name.empty()) throw UsageError("--id needs column names apart by commas");
    options.ids = std::move(names);
  }
  // A shared table of clusters is jackknifed as a survey's own file is.
  if (const auto j = args.values.find("jackknife"); j != args.values.end())
    options.stratified = j->second == "jkn";
  return options;
}

namespace {

// The set --life-tables names, if given.
std::optional<TableSet> named_set(const ParsedArgs& args) {
  // Not given and not known are kept apart: the first returns nothing, so that later code can tell
  // that no set was asked for, and the second throws.
  const auto named = args.values.find("life-tables");
  if (named == args.values.end()) return std::nullopt;
  const std::optional<TableSet> set = table_set_named(named->second);
  if (!set)
    throw UsageError("unknown model life table set '" + named->second + "': 1983 or extended");
  return set;
}

}  // namespace

// The ranges in these texts appear again in the messages of read_conversion_options, while the
// tests are is_standard_e0 and is_sex_ratio_at_birth. A changed bound has to be changed in all of
// these places.
const std::array<OptionSpec, 3> kConversionOptions = {{
    {"conversion", 0, "WAY",
     "level (the default): q(1), 4q1 and q(5) read from the family's table at the level of "
     "q(x); logit: by the Brass logit shift from a standard, the family's table of the "
     "extended set"},
    {"standard-e0", 0, "E",
     "with --conversion logit: the standard's life expectancy at birth, 20 to 100 (default 60)"},
    {"srb", 0, "S",
     "make the both-sexes tables from the male and female ones with S boys born to a girl, "
     "above 0.8 and below 1.3 (by default those made with 1.05)"},
}};

namespace {

// A number's whole text as a double, or nothing.
std::optional<double> read_double(const std::string& text) {
  double value = 0;
  // The zelk:: is needed, as the plain name would find this function itself. The end must reach
  // the end of the text, so "0.9x" is refused, as are an empty text and an infinite or NaN value.
  const auto [end, error] = zelk::read_double(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value))
    return std::nullopt;
  return value;
}

// The conversion is read first because the test of --standard-e0 depends on it. The order on the
// command line does not matter, since the values come from a map.
void read_conversion_options(const ParsedArgs& args, RunOptions& options) {
  if (const auto c = args.values.find("conversion"); c != args.values.end()) {
    const std::optional<Conversion> conversion = conversion_named(c->second);
    if (!conversion) throw UsageError("unknown conversion '" + c->second + "': level or logit");
    options.conversion = *conversion;
  }
  if (const auto e = args.values.find("standard-e0"); e != args.values.end()) {
    const std::optional<double> e0 = read_double(e->second);
    if (!e0 || !is_standard_e0(*e0))
      throw UsageError("--standard-e0 needs a life expectancy from 20 to 100, not '" + e->second +
                       "'");
    // Refused rather than ignored, so that a user who forgot --conversion logit does not take
    // results by level for results from that standard.
    if (options.conversion != Conversion::logit)
      throw UsageError("--standard-e0 goes with --conversion logit");
    options.standard_e0 = *e0;
  }
  if (const auto s = args.values.find("srb"); s != args.values.end()) {
    const std::optional<double> srb = read_double(s->second);
    if (!srb || !is_sex_ratio_at_birth(*srb))
      throw UsageError("--srb needs a sex ratio at birth above 0.8 and below 1.3, not '" +
                       s->second + "'");
    options.srb = *srb;
  }
}

}  // namespace

// Works for commands that offer just some of these options: the parser refuses those not in the
// command's list, so they have no entry here and their defaults stay. The directory of --tables is
// stored without being looked at.
RunOptions run_options(const ParsedArgs& args) {
  RunOptions options;
  options.life_tables = named_set(args);
  if (const auto given = args.values.find("tables"); given != args.values.end())
    options.tables = given->second;
  options.csv = csv_options(args);
  read_error_options(args, options.errors);
  read_conversion_options(args, options);
  return options;
}

// With --deft 1.5 a standard error of 0.010 becomes 0.015.
const std::array<OptionSpec, 2> kErrorOptions = {{
    {"deft", 0, "X",
     "the design factor of the samples, by which the standard errors are multiplied "
     "(default 1; a CSV column deft gives a population's own)"},
    {"confidence", 0, "C", "the confidence of the intervals, between 0 and 1 (default 0.95)"},
}};

// Each field is set after its value has passed the check, and an option not given leaves what the
// caller had put in `errors`.
void read_error_options(const ParsedArgs& args, ErrorOptions& errors) {
  if (const auto d = args.values.find("deft"); d != args.values.end()) {
    const std::optional<double> deft = read_double(d->second);
    if (!deft || !is_design_factor(*deft))
      throw UsageError("--deft needs a number above 0, not '" + d->second + "'");
    errors.deft = *deft;
  }
  if (const auto c = args.values.find("confidence"); c != args.values.end()) {
    const std::optional<double> confidence = read_double(c->second);
    if (!confidence || !is_confidence(*confidence))
      throw UsageError("--confidence needs a number between 0 and 1, not '" + c->second + "'");
    errors.confidence = *confidence;
  }
}

// The caller's name for the option opens the message, so the same check serves a command line
// option and an argument from elsewhere.
GroupRange read_group_range(std::string_view text, std::string_view name) {
  const std::optional<GroupRange> range = group_range_named(text);
  if (!range)
    throw UsageError(std::string(name) +
                     " needs two age groups A..B, A not after B (such as 20-24..35-39), not '" +
                     std::string(text) + "'");
  return *range;
}

std::optional<std::string> output_target(const ParsedArgs& args) {
  if (const auto o = args.values.find("output"); o != args.values.end()) return o->second;
  return std::nullopt;
}

// The progress display exists just when standard error is a terminal; otherwise the pipeline gets
// a null pointer.
bool write_populations(const CommandInput& in, const std::function<std::unique_ptr<Writer>()>& make,
                       int jobs, const ErrorOptions& errors) {
  Output output(in.output_target, in.console.out);
  std::optional<Progress> progress;
  if (in.console.err_is_terminal) progress.emplace(in.console.err);
  // A copy, because the logit standard comes with the loaded tables in `in` and the caller's
  // errors are const.
  ErrorOptions estimation = errors;
  estimation.logit = in.logit;
  const bool any_failed = run_pipeline(in.inputs, in.tables, make, output, in.console.err, jobs,
                                       estimation, progress ? &*progress : nullptr)
                              .any_failed;
  // Reached when the pipeline has returned normally. An exception from it skips the commit, so an
  // unfinished output is not committed. Populations that failed their checks do not prevent it.
  output.commit();
  return any_failed;
}

// Two try blocks keep the kinds of failure apart: the first covers the arguments and points to
// --help, the second covers tables, inputs and the body.
int run_command(const CommandSpec& command, const std::vector<std::string>& args,
                Console& console) {
  ParsedArgs parsed;
  RunOptions options;
  try {
    parsed = parse_args(args, command.options);
    // Answered before the values are checked and before an input is required, so --help works
    // without a FILE. An unknown option is still an error, since parse_args has thrown by then.
    if (parsed.has("help")) {
      write_text(console.out, command.help + options_help(command.options) + command.help_end);
      return kAllEstimated;
    }
    command.read_options(parsed);
    options = run_options(parsed);
    if (parsed.operands.empty()) throw UsageError("no input FILE given (- for standard input)");
  } catch (const UsageError& error) {
    return usage_failure(command.name, error.what(), console);
  }

  bool any_failed = false;
  try {
    // The tables, the inputs and the parsed arguments must live until the body returns, because
    // CommandInput holds references and pointers to them.
    RunTables tables(options, program_path(console));
    const std::unique_ptr<PopulationStream> inputs =
        command.open ? command.open(parsed) : open_inputs(parsed.operands, console.in, options.csv);
    any_failed = command.body({parsed, console, tables.tables(), *inputs, output_target(parsed),
                               &options.csv, tables.standard()});
  } catch (...) {
    // Must be called inside this handler, since input_failure rethrows the current exception. A
    // UsageError thrown by the body ends up here too and is reported as a std::runtime_error,
    // without the hint about --help.
    return input_failure(command.name, console);
  }
  return any_failed ? kSomeFailed : kAllEstimated;
}

namespace {

constexpr std::string_view kVersion = ZELK_VERSION;

std::string program_help() {
  std::string help =
      "Usage: zelk\n"
      "       zelk COMMAND [OPTIONS] FILE...\n"
      "       zelk --help | --version\n"
      "\n"
      "Indirect estimation of child mortality by the Brass method.\n"
      "\n"
      "Without arguments zelk reads the data set INPUT.RES and the model life tables TAB11 ..\n"
      "TAB39 in the current directory and writes the report OUTPUT.RES there.\n"
      "\n"
      "Commands:\n";
  // The list is made from commands(), the same source command_main searches, so a command added
  // there shows up here as well. Names are padded to 14 columns, indent included.
  for (const Command& c : commands()) {
    std::string left = "  " + std::string(c.name);
    if (left.size() < 14) left.resize(14, ' ');
    help += left + std::string(c.summary) + "\n";
  }
  help +=
      "\n"
      "'zelk COMMAND --help' describes a command and its options.\n";
  return help;
}

}  // namespace

int command_main(const std::vector<std::string>& args, Console& console) {
  // Returns without a message; the check also has to come before args[0] is read.
  if (args.empty()) return kUsageOrFileError;
  const std::string& first = args[0];
  // Just the first argument is tested, so a --help after a command's name goes to that command.
  if (first == "--help" || first == "-h") {
    write_text(console.out, program_help());
    return kAllEstimated;
  }
  if (first == "--version") {
    write_text(console.out, "zelk " + std::string(kVersion) + "\n");
    return kAllEstimated;
  }
  for (const Command& c : commands()) {
    // The command does not see its own name: from estimate -o x its run function gets -o x.
    if (c.name == first)
      return c.run(std::vector<std::string>(args.begin() + 1, args.end()), console);
  }
  console.err << "zelk: unknown command '" << first << "'; see zelk --help\n";
  return kUsageOrFileError;
}

}  // namespace zelk::analysis
