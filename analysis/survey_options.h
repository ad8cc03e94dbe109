#pragma once
// The options of the commands that read a survey's own file: --survey, --variable, --by,
// --sexes and --jackknife.
#include <array>
#include <optional>

#include "analysis/command.h"
#include "batch/survey.h"

namespace zelk::analysis {

extern const std::array<OptionSpec, 5> kSurveyOptions;

// The survey options given, or none without --survey. Throws UsageError.
std::optional<SurveyOptions> read_survey_options(const ParsedArgs& args);

}  // namespace zelk::analysis
