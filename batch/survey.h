#pragma once
// A survey's own women's file (Stata .dta or SPSS .sav, told by its bytes) read through
// ReadStat into the weighted totals of women, children ever born and children dead by age
// group and cluster: one population per domain (--by) and sex, its errors jackknifed.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/population.h"

namespace zelk::analysis {

enum class SurveyKind { dhs, mics };

struct SurveyOptions {
  SurveyKind kind = SurveyKind::dhs;
  // ROLE=COL overrides, in order given; COL may be a sum, "v206+v207".
  std::vector<std::pair<std::string, std::string>> variables;
  std::vector<std::string> by;  // the domains' columns
  bool sexes = false;           // sons and daughters as populations too
  bool stratified = false;      // JKn, whose strata need the stratum variable
};

// The roles --variable may name, in the order help lists them.
const std::vector<std::string_view>& survey_roles();
// The file's columns of a role for a survey: "v206+v207", or "PSU|HH1" for the first found.
std::string_view survey_default(SurveyKind kind, std::string_view role);

// The populations of the survey files, each read whole when opened: FileError for a file
// that is neither format or is cut off; ColumnNameError for a variable the survey needs that
// the file lacks.
std::unique_ptr<PopulationStream> open_survey(const std::vector<std::string>& files,
                                              const SurveyOptions& options);

}  // namespace zelk::analysis
