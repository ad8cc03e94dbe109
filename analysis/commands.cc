// The table of zelk's commands; a new command adds its line here.
#include "analysis/command.h"

namespace zelk::analysis {

// Declared outside the unnamed namespace below: inside it they would have internal linkage and
// name other functions.
int estimate_command(const std::vector<std::string>& args, Console& console);
int chart_command(const std::vector<std::string>& args, Console& console);
int report_command(const std::vector<std::string>& args, Console& console);
int tabulate_command(const std::vector<std::string>& args, Console& console);

namespace {

// Each row holds the command's name, its one-line summary and the function to run.
const Command kCommands[] = {
    {"estimate", "estimate many data sets in one run, to CSV, JSON or the report",
     estimate_command},
    {"chart", "draw q(5), q(1), 4q1 or q(x) by reference date as SVG or PNG", chart_command},
    {"report", "the report of many data sets, or one HTML page with their charts", report_command},
    {"tabulate", "sum a survey's own women's files into a CSV of populations or clusters",
     tabulate_command},
};

}  // namespace

// The span views an array of static storage, so callers may keep it.
std::span<const Command> commands() {
  return kCommands;
}

}  // namespace zelk::analysis
