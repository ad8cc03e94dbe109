// zelk's survey program: reads a survey's own women's file (.dta or .sav) through ReadStat
// and writes the variables the survey takes, as bytes, on standard output. Only zelk starts
// it, so that zelk itself stays free of ReadStat's shared library. A file zelk's survey
// cannot take is one line on standard error and status 2 (a variable missing) or 3.
//
//   zelk-survey dhs|mics [--variable ROLE=COL]... [--by COL]... [--sexes] [--jkn] FILE
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "batch/output.h"
#include "batch/survey_file.h"

namespace {

using zelk::analysis::SurveyOptions;

// Only zelk writes these arguments; anything else is refused.
bool read_arguments(int argc, char** argv, SurveyOptions& options, std::string& file) {
  if (argc < 3) return false;
  const std::string kind = argv[1];
  if (kind != "dhs" && kind != "mics") return false;
  options.kind = kind == "dhs" ? zelk::analysis::SurveyKind::dhs : zelk::analysis::SurveyKind::mics;
  for (int i = 2; i + 1 < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--sexes") {
      options.sexes = true;
    } else if (a == "--jkn") {
      options.stratified = true;
    } else if (a == "--by" && i + 2 < argc) {
      options.by.emplace_back(argv[++i]);
    } else if (a == "--variable" && i + 2 < argc) {
      const std::string v = argv[++i];
      const std::size_t equals = v.find('=');
      if (equals == std::string::npos) return false;
      options.variables.emplace_back(v.substr(0, equals), v.substr(equals + 1));
    } else {
      return false;
    }
  }
  file = argv[argc - 1];
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  SurveyOptions options;
  std::string file;
  if (!read_arguments(argc, argv, options, file)) {
    std::fputs("zelk-survey: started by zelk only\n", stderr);
    return 1;
  }
  try {
    zelk::analysis::Output out(std::nullopt, STDOUT_FILENO);
    out.write(zelk::analysis::women_table_bytes(zelk::analysis::read_women_file(file, options)));
    out.commit();
    return 0;
  } catch (const zelk::analysis::ColumnNameError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 3;
  }
}
