/*
 * Checks the survey options of a parsed command line and turns them into SurveyOptions, and
 * chooses the function that loads a survey's file. Wrong values and options given without --survey
 * end in UsageError before any file is opened. The loader is picked at build time: a separate
 * program does the reading, except under Emscripten, where the loader only throws.
 */
#include "analysis/survey_options.h"

#include <algorithm>

#include "batch/text.h"

#ifndef __EMSCRIPTEN__
#include "analysis/survey_program.h"
#endif

namespace zelk::analysis {

const std::array<OptionSpec, 5> kSurveyOptions = {{
    {"survey", 0, "dhs|mics",
     "the FILEs are a survey's own women's files (.dta or .sav, told by their bytes): DHS "
     "individual recodes or MICS6 women's files"},
    {"variable", 0, "ROLE=COL",
     "with --survey: take ROLE from COL (COL+COL for a sum) instead of the survey's own "
     "variable; repeatable. Roles: age_group, ceb, dead, sons, daughters, sons_dead, "
     "daughters_dead, weight, cluster, stratum, date, completed"},
    {"by", 0, "COL[,COL]", "with --survey: one population per domain of these variables"},
    {"sexes", 0, "", "with --survey: sons and daughters as populations too"},
    {"jackknife", 0, "jk1|jkn",
     "with --survey or a CSV of clusters: jk1 (the default), the DHS jackknife over clusters, "
     "or jkn, stratified"},
}};

namespace {

// An empty name, as in "a,,b", is an error rather than skipped.
std::vector<std::string> names_of(const std::string& text, std::string_view option) {
  std::vector<std::string> names = split_trimmed(text, ',');
  for (const std::string& name : names)
    if (name.empty()) throw UsageError(std::string(option) + " needs COL[,COL]");
  return names;
}

// Splits at the first equals sign and refuses an empty column. "ceb=A+B" gives the role ceb and
// the text "A+B", whose plus sign is left for later code to read.
std::pair<std::string, std::string> role_of(const std::string& text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos || equals + 1 == text.size())
    throw UsageError("--variable needs ROLE=COL, not '" + text + "'");
  std::string role = text.substr(0, equals);
  const auto& roles = survey_roles();
  if (std::find(roles.begin(), roles.end(), role) == roles.end())
    throw UsageError("--variable: unknown role '" + role + "' (see --help)");
  return {std::move(role), text.substr(equals + 1)};
}

}  // namespace

std::optional<SurveyOptions> read_survey_options(const ParsedArgs& args) {
  bool stratified = false;
  // Checked ahead of --survey because it also goes with a CSV of clusters: a bad form is refused
  // either way, but without --survey the choice is not returned from here.
  if (args.has("jackknife")) {
    const std::string& form = args.values.at("jackknife");
    if (form != "jk1" && form != "jkn") throw UsageError("--jackknife is jk1 or jkn");
    stratified = form == "jkn";
  }
  if (!args.has("survey")) {
    for (const char* option : {"variable", "by", "sexes"})
      if (args.has(option)) throw UsageError("--" + std::string(option) + " goes with --survey");
    return std::nullopt;
  }
  SurveyOptions options;
  options.stratified = stratified;
  const std::string& kind = args.values.at("survey");
  // For "dhs" the kind stays as SurveyOptions sets it by default.
  if (kind == "mics")
    options.kind = SurveyKind::mics;
  else if (kind != "dhs")
    throw UsageError("unknown survey '" + kind + "': dhs or mics");
  // Each --variable given counts, in order, so they come from all_values; the other options are
  // read from values, one text per name.
  if (const auto v = args.all_values.find("variable"); v != args.all_values.end())
    for (const std::string& text : v->second) options.variables.push_back(role_of(text));
  if (args.has("by")) options.by = names_of(args.values.at("by"), "--by");
  options.sexes = args.has("sexes");
  return options;
}

WomenLoader survey_loader() {
#ifdef __EMSCRIPTEN__
  // Fetching this loader succeeds; the error comes when a file is to be loaded.
  return [](const std::string&, const SurveyOptions&) -> WomenTable {
    throw UsageError("--survey: survey files are not read here");
  };
#else
  return read_women_through_program;
#endif
}

}  // namespace zelk::analysis
