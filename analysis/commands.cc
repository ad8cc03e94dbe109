// The table of zelk's commands; a new command adds its line here.
#include "analysis/command.h"

namespace zelk::analysis {

int estimate_command(const std::vector<std::string>& args, Console& console);

namespace {

const Command kCommands[] = {
    {"estimate", "estimate many data sets in one run, to CSV, JSON or the report",
     estimate_command},
};

}  // namespace

std::span<const Command> commands() {
  return kCommands;
}

}  // namespace zelk::analysis
