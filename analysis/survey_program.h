#pragma once
// A survey's own file read for zelk by the survey program installed with it, which links
// ReadStat so that zelk need not.
#include <string>

#include "batch/survey.h"

namespace zelk::analysis {

// As read_women_file: FileError for a file that is neither format or is damaged, and
// ColumnNameError for a variable the survey needs that the file lacks.
WomenTable read_women_through_program(const std::string& path, const SurveyOptions& options);

}  // namespace zelk::analysis
