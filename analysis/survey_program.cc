/*
 * Reads a survey file by running the installed survey program and decoding the bytes on its
 * standard output into a WomenTable. The options go over as command-line words, and the exit
 * status decides which exception a failure becomes.
 */
#include "analysis/survey_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "analysis/program_exchange.h"

namespace zelk::analysis {

namespace {

// The kind must come first and the path last. Two --by variables become two --by pairs, not one
// list.
std::vector<std::string> program_args(const std::string& path, const SurveyOptions& o) {
  std::vector<std::string> args = {o.kind == SurveyKind::dhs ? "dhs" : "mics"};
  for (const auto& [role, columns] : o.variables) {
    args.push_back("--variable");
    args.push_back(role + "=" + columns);
  }
  for (const std::string& by : o.by) {
    args.push_back("--by");
    args.push_back(by);
  }
  if (o.sexes) args.push_back("--sexes");
  if (o.stratified) args.push_back("--jkn");
  args.push_back(path);
  return args;
}

}  // namespace

WomenTable read_women_through_program(const std::string& path, const SurveyOptions& options) {
  const fs::path program = installed_program(ZELK_SURVEY_PROGRAM);
  if (::access(program.c_str(), X_OK) != 0)
    throw FileError(path + ": the program that reads survey files, " + program.string() +
                    ", is missing");
  Exchange done;
  try {
    done = run_program(program, program_args(path, options), "");
  } catch (const std::runtime_error& e) {
    throw FileError(path + ": " + e.what());
  }
  // A program ended by a signal has no exit status; -1 sends it to the FileError at the end.
  const int status = WIFEXITED(done.status) ? WEXITSTATUS(done.status) : -1;
  if (status == 0) return women_table_of_bytes(done.out);
  // Status 2 alone is the program's word for a missing variable.
  if (status == 2) throw ColumnNameError(program_message(program, done));
  throw FileError(program_message(program, done));
}

}  // namespace zelk::analysis
