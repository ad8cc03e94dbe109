/*
 * Takes one data set from its values as read to the text of its report, in two steps: evaluate
 * builds an Estimation, and write_report or write_fault turns that into lines. evaluate stops at
 * the first failed check, so what later steps would fill keeps its defaults and the fault decides
 * what may be used. Model life tables come through a TableSource, which either reads them one at a
 * time into a single reused member or holds the whole set in memory. Both tell a failure by a null
 * pointer and a filled FileFault.
 */
#include "engine/estimation.h"

#include "engine/checks.h"
#include "engine/placement.h"
#include "engine/report.h"

namespace zelk {

const TableSetDescription& TableSource::description() const {
  // Handed out by reference, so the object has to outlive the call; sources that do not override
  // description() share it.
  static const TableSetDescription k1983;
  return k1983;
}

const LifeTable* FolderTables::table(int sex, int family, FileFault& fault) {
  if (auto failed = load_life_table(folder_, sex, family, table_)) {
    fault = std::move(*failed);
    return nullptr;
  }
  // The next call overwrites table_, so a caller must finish with this pointer before asking for
  // another table.
  return &table_;
}

LoadedTables::LoadedTables(const std::filesystem::path& folder)
    : description_(describe_table_folder(folder)), tables_(3 * kFamilies) {
  fault_ = description_.fault;
  // Both loop conditions test fault_, so the first bad file ends the whole reading and no later
  // load replaces its fault.
  for (int sex = 1; sex <= 3 && !fault_; ++sex)
    for (int f = 1; f <= kFamilies && !fault_; ++f)
      fault_ =
          load_life_table(folder, description_, sex, f, tables_[(sex - 1) * kFamilies + f - 1]);
}

const LifeTable* LoadedTables::table(int sex, int family, FileFault& fault) {
  // One fault closes the whole source, even for tables read before it.
  if (fault_) {
    fault = *fault_;
    return nullptr;
  }
  // Sex 2 and family 3 give (2 - 1) * 9 + 3 - 1 = 11. Neither number is checked here; evaluate
  // checks the sex before it asks.
  return &tables_[(sex - 1) * kFamilies + family - 1];
}

void LoadedTables::combine_both_sexes(double srb) {
  if (fault_) return;
  description_.srb = srb;
  for (int f = 1; f <= kFamilies; ++f) {
    // The male and female tables are only read, so a later call with another ratio starts from the
    // same values.
    const LifeTable& male = tables_[f - 1];
    const LifeTable& female = tables_[kFamilies + f - 1];
    LifeTable& both = tables_[2 * kFamilies + f - 1];
    // The loader's flags describe the values about to be replaced, so they are worked out again as
    // the rows are filled.
    for (std::size_t j = 0; j < both.falling.size(); ++j) both.falling[j] = true;
    for (int r = 0; r < both.rows; ++r)
      for (std::size_t j = 0; j < both.falling.size(); ++j) {
        // With srb 1.05, a male q of 0.10 and a female q of 0.08 give 0.185 / 2.05, about 0.0902.
        both.q[r][j] = (srb * male.q[r][j] + female.q[r][j]) / (1 + srb);
        if (r > 0) both.falling[j] = both.falling[j] && both.q[r][j] <= both.q[r - 1][j];
      }
  }
}

namespace {

// The failing groups that are only childless, where those may pass, marked and let through.
void let_childless_through(Estimation& e) {
  std::erase_if(e.failing_groups, [&e](int group) {
    const auto i = static_cast<std::size_t>(group - 1);
    const bool ratio_denominator = group == 2 || group == 3;
    // A group that fails with a parity other than 0 stays in the list and still stops the data
    // set.
    if (e.averages.parity[i] != 0 || ratio_denominator) return false;
    e.childless[i] = true;
    return true;
  });
}

}  // namespace

Estimation evaluate(const RunRecord& data, TableSource& tables, bool childless_groups) {
  Estimation e;
  const TableSetDescription& set = tables.description();
  e.table_set = set.set;
  if (!set.e0.empty()) {
    e.first_e0 = set.e0.front();
    e.last_e0 = set.e0.back();
  }
  if (!vocabulary::is_data_type(data.data_type)) {
    e.fault = DataSetFault::data_type;
    return e;
  }
  if (!vocabulary::is_month(data.month)) {
    e.fault = DataSetFault::month;
    return e;
  }
  if (!vocabulary::is_sex(data.sex)) {
    e.fault = DataSetFault::sex;
    return e;
  }
  // The number of women matters only to data types given as counts. Looking up the type relies on
  // the data type check above.
  if (vocabulary::data_type(data.data_type).counts && !women_valid(data.women)) {
    e.fault = DataSetFault::women;
    return e;
  }
  e.averages = convert(data.data_type, data.first_row, data.second_row, data.women);
  // A mean age of 0 stands for one not given; the flag lets the report tell the default from an
  // entered value.
  e.mean_age_default = data.mean_age == 0;
  e.mean_age = e.mean_age_default ? kDefaultMeanAge : data.mean_age;
  e.failing_groups = failing_age_groups(e.averages);
  // Has to come before the list is tested, since only the groups left in it make an averages
  // fault.
  if (childless_groups) let_childless_through(e);
  if (!e.failing_groups.empty()) {
    e.fault = DataSetFault::averages;
    return e;
  }
  if (!mean_age_in_range(e.mean_age)) {
    e.fault = DataSetFault::mean_age;
    return e;
  }
  estimate(e.averages, e.mean_age, e.estimates);
  set_reference_dates(data.month, data.year, e.estimates);
  for (int f = 1; f <= kFamilies; ++f) {
    const LifeTable* table = tables.table(data.sex, f, e.file_fault);
    // Families before f are already placed here, so the estimates are partly filled and must not
    // be used under this fault.
    if (!table) {
      e.fault = DataSetFault::tables;
      return e;
    }
    place_family(f, *table, e.estimates);
  }
  return e;
}

void write_fault(records::LineSink& out, const RunRecord& data, const DataSetReading& reading,
                 const Estimation& e) {
  // Decided before the switch, so an unreadable data set gets this notice whatever e.fault holds.
  if (reading.outcome == DataSetReading::Outcome::unreadable) {
    write_procedure_failed(out);
    return;
  }
  switch (e.fault) {
    case DataSetFault::none:
      return;
    case DataSetFault::data_type:
      write_data_type_error(out, data.data_type);
      // Data that ended too early after a bad data type gets both messages, the type error first.
      if (reading.short_after_data_type) write_procedure_failed(out);
      return;
    case DataSetFault::month:
      write_month_error(out, data.month);
      return;
    case DataSetFault::sex:
      write_sex_error(out, data.sex);
      return;
    case DataSetFault::women:
      write_women_error(out, data.women);
      return;
    case DataSetFault::averages:
      write_averages_error(out, e.failing_groups);
      return;
    case DataSetFault::mean_age:
      write_mean_age_error(out);
      return;
    case DataSetFault::tables:
      return;
  }
}

void write_report(records::LineSink& out, const RunRecord& data, const DataSetReading& reading,
                  const Estimation& e) {
  using Outcome = DataSetReading::Outcome;
  if (reading.outcome == Outcome::empty) return;
  // These faults replace the input report, while averages, mean age and tables faults come after
  // it.
  const bool before_input_report = reading.outcome != Outcome::whole ||
                                   e.fault == DataSetFault::data_type ||
                                   e.fault == DataSetFault::month || e.fault == DataSetFault::sex ||
                                   e.fault == DataSetFault::women;
  if (before_input_report) {
    write_fault(out, data, reading, e);
    return;
  }
  write_input_report(out, data);
  if (e.fault != DataSetFault::none) {
    write_fault(out, data, reading, e);
    return;
  }
  ReportInput report;
  report.title = data.title;
  report.sex = data.sex;
  report.month = data.month;
  report.year = data.year;
  report.mean_age = e.mean_age;
  report.mean_age_default = e.mean_age_default;
  report.averages = e.averages;
  report.estimates = e.estimates;
  report.table_set = e.table_set;
  report.first_e0 = e.first_e0;
  report.last_e0 = e.last_e0;
  // Rounds the report's own estimates; those in e stay unrounded for the caller.
  round_for_report(report.estimates);
  write_estimation_report(out, report);
}

}  // namespace zelk
