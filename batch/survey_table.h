#pragma once
// A survey's populations as a tidy CSV that zelk estimate reads back: the weighted totals by
// age group, or by cluster and age group, the table a user can share where the women's own
// file may not be. Every number is written in full (the shortest text that reads back the
// same double), so that the estimates from the table are those from the file.
#include <string>
#include <vector>

#include "batch/survey.h"

namespace zelk::analysis {

struct TabulatedFile {
  std::string title;  // the populations' title: the file's name
  SurveyTally tally;
};

// Columns: the --by names, title, sex, date, with `clusters` stratum (where the file has
// strata) and cluster, then age_group, women, ceb, dead. Populations with a problem are
// left out (the caller tells them).
std::string survey_table_csv(const std::vector<std::string>& by,
                             const std::vector<TabulatedFile>& files, bool clusters);

}  // namespace zelk::analysis
