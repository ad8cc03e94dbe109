#pragma once
// A survey's own women's file read through ReadStat: Stata .dta or SPSS .sav, told by its
// bytes. Only the program that reads survey files for zelk and the R package link ReadStat.
#include <string>

#include "batch/survey.h"

namespace zelk::analysis {

// The variables of the file that the survey's roles and --by take, each whole. Throws
// FileError for a file that is neither format, or is cut off or damaged, and ColumnNameError
// for a variable the survey needs that the file lacks.
WomenTable read_women_file(const std::string& path, const SurveyOptions& options);

}  // namespace zelk::analysis
