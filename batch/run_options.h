#pragma once
// What a caller asks of a run of estimates, as typed values: zelk's option parser fills it
// from the command line, the R package from its arguments. Each caller words its own
// messages; the rules of the values are here.
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "batch/csv.h"
#include "batch/population_estimation.h"
#include "batch/population_summary.h"
#include "engine/estimation.h"
#include "engine/logit_conversion.h"
#include "engine/table_set.h"

namespace zelk::analysis {

struct RunOptions {
  // The set asked for; nothing: the 1983 set, or whichever `tables` holds.
  std::optional<TableSet> life_tables;
  // The folder of the tables; nothing: those installed with the program.
  std::optional<std::filesystem::path> tables;
  CsvOptions csv;
  ErrorOptions errors;
  // The families whose rows are given, in the report's order; empty: every family.
  std::vector<int> families;
  // One row per population and family, the means over these age groups, instead of the
  // estimates.
  std::optional<GroupRange> summary;
  int jobs = 1;
  // How q(x) becomes q(1), 4q1 and q(5), and the e0 of the logit conversion's standard.
  Conversion conversion = Conversion::level;
  double standard_e0 = kDefaultStandardE0;
  // The folder of the extended set the standard is read from; nothing: the run's tables when
  // they are of that set, else that set installed with the program.
  std::optional<std::filesystem::path> standard_tables;
  // The sex ratio at birth the both-sexes tables are made with; nothing: those read.
  std::optional<double> srb;
};

// A design factor: a finite number above 0.
bool is_design_factor(double deft);
// The confidence of an interval: strictly between 0 and 1.
bool is_confidence(double confidence);

// A sex ratio at birth: above 0.8 and below 1.3 boys to a girl.
inline bool is_sex_ratio_at_birth(double srb) {
  return srb > 0.8 && srb < 1.3;
}

// The families given, each once, in the report's order (kFamilyOrder).
std::vector<int> in_report_order(std::vector<int> families);

// The folder of the model life tables. `options.tables`: that folder, of whichever set it
// holds (it must be the one `options.life_tables` names, when given). Otherwise the set
// asked for (1983 by default) installed with the program at `program` (share/nuvir/FOLDER
// beside its folder), else in the program's own folder, else in the current directory.
// Throws FileError when none holds them.
std::filesystem::path find_tables(const RunOptions& options, const std::filesystem::path& program);

// The model life tables of a run (find_tables), their both-sexes tables made for the sex
// ratio at birth when one is given, and the standard of a logit conversion. Throws FileError.
class RunTables {
 public:
  RunTables(const RunOptions& options, const std::filesystem::path& program);
  LoadedTables& tables() { return *tables_; }
  // Null for a conversion by level.
  const LogitStandard* standard() const { return standard_ ? &*standard_ : nullptr; }

 private:
  std::unique_ptr<LoadedTables> tables_;
  std::optional<LogitStandard> standard_;
};

// The number of threads a run estimates with unless told: one per processor, at most 8.
int default_jobs();

}  // namespace zelk::analysis
