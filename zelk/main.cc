/*
 * Runs the engine on the current folder, or a command when given arguments.
 */
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "analysis/command.h"
#include "engine/run.h"

int main(int argc, char** argv) {
  // Also catches argc 0, where argv + 1 below would pass argv + argc.
  if (argc <= 1) return zelk::run(".", std::cout);
  zelk::analysis::Console console{0, 1, std::cerr, {}, ::isatty(2) == 1};
  return zelk::analysis::command_main(std::vector<std::string>(argv + 1, argv + argc), console);
}
