#pragma once
// A survey's women, one row each (from a Stata .dta or SPSS .sav file, or a caller's data
// frame), summed into the weighted totals of women, children ever born and children dead by
// age group and cluster: one population per domain (--by) and sex, its errors jackknifed.
// Nothing here reads a file's format: a loader gives the women's columns.
#include <functional>
#include <map>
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
  // How messages call the options: zelk's (--variable, --by), or R's arguments.
  bool r_arguments = false;
};

// The roles --variable may name, in the order help lists them.
const std::vector<std::string_view>& survey_roles();
// The file's columns of a role for a survey: "v206+v207", or "PSU|HH1" for the first found.
std::string_view survey_default(SurveyKind kind, std::string_view role);

// One variable of the women's file, one value per woman.
struct WomenColumn {
  std::string name;
  bool text = false;
  // Its value labels by code (missing codes aside).
  std::map<double, std::string> labels;
  // NaN where the woman's value is missing (0 where a text is given).
  std::vector<double> numbers;
  // Of a text variable.
  std::vector<std::string> texts;
};

struct WomenTable {
  std::vector<WomenColumn> columns;
  std::size_t rows = 0;
};

// Of the variables a file names, those the survey's roles and --by take, as indices into
// `names`. Throws ColumnNameError ("WHERE: the file has no variable v021 (cluster; ...)").
std::vector<std::size_t> survey_variables(const std::vector<std::string>& names,
                                          const SurveyOptions& options, const std::string& where);

// The women's file as bytes and back, for a program that reads the file's format for zelk.
// Throws FileError for bytes that are not such a table.
std::string women_table_bytes(const WomenTable& table);
WomenTable women_table_of_bytes(std::string_view bytes);

// A population of the survey before it is estimated: the shareable table of its clusters.
struct SurveyPopulation {
  std::vector<std::string> identifiers;  // the --by values
  int sex = 3;
  double date = 0;  // the women's weighted mean interview date, as a decimal year
  std::string problem;
  std::shared_ptr<ClusterTable> clusters;
  std::vector<std::string> notices;  // a merged stratum
};

struct SurveyTally {
  std::vector<SurveyPopulation> populations;
  std::vector<std::string> notices;  // women left out, and why
};

// The populations of one file's women (`where` names it). Throws FileError when no woman is
// left to estimate from, and ColumnNameError for a variable the survey needs that the table
// lacks.
SurveyTally tally_survey(const std::string& where, const WomenTable& women,
                         const SurveyOptions& options);

// The estimated form of a survey population: its clusters' totals as a data set of counts.
// `title` is the report's heading.
Population survey_population(SurveyPopulation&& p, const std::string& where,
                             const std::string& title);

// Reads a file's women: the variables survey_variables() takes, each whole.
using WomenLoader =
    std::function<WomenTable(const std::string& path, const SurveyOptions& options)>;

// The populations of the survey files, each read whole when opened: FileError for a file
// that is neither format or is cut off; ColumnNameError for a variable the survey needs that
// the file lacks.
std::unique_ptr<PopulationStream> open_survey(const std::vector<std::string>& files,
                                              const SurveyOptions& options,
                                              const WomenLoader& load);

// A file's name without its folders, as a population's title.
std::string file_name(const std::string& path);

}  // namespace zelk::analysis
