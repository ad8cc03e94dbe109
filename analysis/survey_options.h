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

// How zelk reads a survey's file: through its survey program. (The page in the browser starts
// no program: it says so.)
WomenLoader survey_loader();

}  // namespace zelk::analysis
