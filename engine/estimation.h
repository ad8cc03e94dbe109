#pragma once
// One data set's way through the engine, apart from any file of its own: the checks in the
// order of a run, the conversion, the estimates of all nine families and their placement in
// the model life tables. The run with no arguments and the analysis commands both call it.
//
// Failures: evaluate gives an Estimation, which holds the estimates or the fault that stopped
// them: the first check the data set fails, or a model life table file that cannot be read.
// Nothing here throws.
#include <array>
#include <vector>

#include "engine/convert.h"
#include "engine/dataset.h"
#include "engine/estimate.h"
#include "engine/lifetable.h"
#include "engine/records.h"

namespace zelk {

// Gives the model life table of a sex and family, or null with `fault` filled when its file
// cannot be read.
class TableSource {
 public:
  virtual ~TableSource() = default;
  virtual const LifeTable* table(int sex, int family, FileFault& fault) = 0;
  // The set the tables belong to, and its rows' e0 (empty for the 1983 set).
  virtual const TableSetDescription& description() const;
};

// Reads each table of the 1983 set from its file in a folder when it is asked for, as a run
// does.
class FolderTables : public TableSource {
 public:
  explicit FolderTables(std::filesystem::path folder) : folder_(std::move(folder)) {}
  const LifeTable* table(int sex, int family, FileFault& fault) override;

 private:
  std::filesystem::path folder_;
  LifeTable table_;
};

// All 27 tables of a folder, of the set its description names, read once when made, in file
// order up to the first that cannot be read (or a description that cannot): then fault()
// tells which, and every table() gives it.
class LoadedTables : public TableSource {
 public:
  explicit LoadedTables(const std::filesystem::path& folder);
  const std::optional<FileFault>& fault() const { return fault_; }
  const LifeTable* table(int sex, int family, FileFault& fault) override;
  const TableSetDescription& description() const override { return description_; }
  // Makes the both-sexes tables from the male and female ones for a sex ratio at birth of
  // `srb` boys to a girl: q(x) = (srb q_male(x) + q_female(x)) / (1 + srb), row by row. The
  // rows keep the e0 and levels of the both-sexes tables read.
  void combine_both_sexes(double srb);

 private:
  TableSetDescription description_;
  std::vector<LifeTable> tables_;
  std::optional<FileFault> fault_;
};

// The first check that a data set fails, in the order of a run; or `tables`, a model life
// table file that cannot be read once every check has passed.
enum class DataSetFault { none, data_type, month, sex, women, averages, mean_age, tables };

struct Estimation {
  DataSetFault fault = DataSetFault::none;
  FileFault file_fault;                      // of a tables fault
  std::vector<int> failing_groups;           // the age groups (1..7) of an averages fault
  std::array<bool, kAgeGroups> childless{};  // [group - 1]: no children ever born, let through
  Averages averages;                         // from the women check on
  double mean_age = 0;                       // after the default
  bool mean_age_default = false;
  // Filled when fault is none: every family placed; t(x) and the reference dates unrounded.
  Estimates estimates;
  // The set of model life tables placed in, and its highest and lowest mortality as e0 (the
  // first and last rows' e0; 0 for the 1983 set, whose families end differently).
  TableSet table_set = TableSet::y1983;
  double first_e0 = 0, last_e0 = 0;
};

// The checks, conversion, estimates and placement of a data set read whole, or whose header
// failed (header_fault). Tables are asked for only once every check has passed.
// With `childless_groups`, an age group without children ever born (P 0) but 20-24 or 25-29,
// the denominators of the parity ratios, passes the averages check and is marked in
// `Estimation::childless`; its own estimates are not to be used.
Estimation evaluate(const RunRecord& data, TableSource& tables, bool childless_groups = false);

// What a run writes into its report for the data set: nothing when it was empty; the
// procedure-failed notice when unreadable; otherwise the error text of a header or women
// fault, or the input report followed by the averages or mean age error, by nothing after a
// tables fault, or by the estimation report (t(x) and reference dates rounded as printed).
void write_report(records::LineSink& out, const RunRecord& data, const DataSetReading& reading,
                  const Estimation& estimation);

// The error text alone of a faulty data set (without the input report before it); none for a
// tables fault.
void write_fault(records::LineSink& out, const RunRecord& data, const DataSetReading& reading,
                 const Estimation& estimation);

}  // namespace zelk
