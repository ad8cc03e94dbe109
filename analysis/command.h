#pragma once
// zelk's commands (`zelk estimate ...`): the dispatch, the option parser they share, the
// options common to every command that reads populations, and the exit statuses.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "batch/run_options.h"

namespace zelk {
class LoadedTables;
}

namespace zelk::analysis {

class PopulationStream;
class Writer;
struct CsvOptions;
struct ErrorOptions;

// Exit statuses: every population estimated; at least one failed its checks (the others are
// still written); a usage or file error (nothing written).
constexpr int kAllEstimated = 0;
constexpr int kSomeFailed = 1;
constexpr int kUsageOrFileError = 2;

// Where a command reads and writes: standard input, output and error by default.
struct Console {
  int in = 0;
  int out = 1;
  std::ostream& err;
  // The program's own path (for the tables installed with it); empty: /proc/self/exe.
  std::filesystem::path program;
  // Standard error is a terminal: a long run shows its progress there.
  bool err_is_terminal = false;
};

struct Command {
  std::string_view name;
  std::string_view summary;  // one line for `zelk --help`
  int (*run)(const std::vector<std::string>& args, Console& console);
};

// Every command, in the order `zelk --help` lists them.
std::span<const Command> commands();

// zelk with arguments: --help, --version or a command with its arguments.
int command_main(const std::vector<std::string>& args, Console& console);

// ---- Options ----

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct OptionSpec {
  std::string_view long_name;   // without the leading --
  char short_name = 0;          // 0: none
  std::string_view value_name;  // empty: a flag without a value
  std::string_view help;
};

struct ParsedArgs {
  std::map<std::string, std::string, std::less<>> values;  // by long name; flags get ""
  // Every value of an option given more than once, in order (for repeatable options).
  std::map<std::string, std::vector<std::string>, std::less<>> all_values;
  std::vector<std::string> operands;
  bool has(std::string_view name) const { return values.count(name) > 0; }
};

// --name VALUE, --name=VALUE, -x VALUE, -xVALUE; "--" ends the options; a lone "-" is an
// operand. A repeated option keeps its last value. Throws UsageError.
ParsedArgs parse_args(std::span<const std::string> args, std::span<const OptionSpec> specs);
std::string options_help(std::span<const OptionSpec> specs);

// The options of every command that reads populations and writes one output.
// --output, --tables, --life-tables, --id, --delimiter, --help
extern const std::array<OptionSpec, 7> kInputOutputOptions;

// How the CSV inputs are read: --id COL[,COL...] and --delimiter. Throws UsageError.
CsvOptions csv_options(const ParsedArgs& args);

// --conversion level|logit, --standard-e0 E and --srb S, of the commands that convert q(x)
// to q(1), 4q1 and q(5).
extern const std::array<OptionSpec, 3> kConversionOptions;

// The typed options of every command that reads populations: --life-tables, --tables, --id,
// --delimiter, --deft and --confidence, --conversion, --standard-e0 and --srb (where the
// command has them). Throws UsageError.
RunOptions run_options(const ParsedArgs& args);

// --deft X and --confidence C, of the commands that show sampling errors.
extern const std::array<OptionSpec, 2> kErrorOptions;
// Reads them into `errors`: a deft above 0, a confidence strictly between 0 and 1. Throws
// UsageError.
void read_error_options(const ParsedArgs& args, ErrorOptions& errors);

struct GroupRange;
// The age groups of a summary, "A..B" with A not after B; `name` is how the message calls
// the option ("--groups", or the R argument). Throws UsageError.
GroupRange read_group_range(std::string_view text, std::string_view name);

// The -o FILE given, if any.
std::optional<std::string> output_target(const ParsedArgs& args);

// ---- The frame of a command that reads populations ----

// What a command's body works on: the tables loaded and every input opened.
struct CommandInput {
  const ParsedArgs& args;
  Console& console;
  LoadedTables& tables;
  PopulationStream& inputs;
  std::optional<std::string> output_target;  // -o FILE
  const CsvOptions* csv = nullptr;           // as the inputs were opened
  // The standard of a conversion by logit, for the body's ErrorOptions; null: by level.
  const LogitStandard* logit = nullptr;
};

struct CommandSpec {
  std::string_view name;  // as in "zelk NAME"
  std::span<const OptionSpec> options;
  std::string help;  // --help: this, the options, then help_end
  std::string help_end;
  // Reads the command's own options; throws UsageError.
  std::function<void(const ParsedArgs&)> read_options = [](const ParsedArgs&) {};
  // Opens the operands in place of open_inputs (a survey's own files); unset: open_inputs.
  std::function<std::unique_ptr<PopulationStream>(const ParsedArgs&)> open;
  // Estimates and writes; true when at least one population failed its checks.
  std::function<bool(const CommandInput&)> body;
};

// A usage error: "zelk COMMAND: WHAT" and where help is; kUsageOrFileError.
int usage_failure(std::string_view command, std::string_view what, Console& console);
// Within a catch block, the failure of an input, the output or memory: a ColumnNameError as a
// usage error, anything else of std::runtime_error as "zelk: WHAT"; kUsageOrFileError. Other
// exceptions go on.
int input_failure(std::string_view command, Console& console);
// All of `text` to `fd`, as --help answers.
void write_text(int fd, std::string_view text);

// Parses the arguments, answers --help, reports usage errors, loads the tables, opens the
// inputs and runs the body; a file error, a failure to draw or running out of memory is a
// message and kUsageOrFileError.
int run_command(const CommandSpec& command, const std::vector<std::string>& args, Console& console);

// The body of a command that streams through a writer: its inputs through the pipeline
// (pipeline.h) into its output (-o FILE or standard output), committed once all is written,
// its messages to standard error. True when at least one population failed.
bool write_populations(const CommandInput& in, const std::function<std::unique_ptr<Writer>()>& make,
                       int jobs, const ErrorOptions& errors);

}  // namespace zelk::analysis
