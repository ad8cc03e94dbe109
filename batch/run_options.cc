/*
 * Checks the values of a run's options and loads the model life tables they call for. RunTables
 * brings the steps together: find_tables settles on a folder, load_tables reads it and applies a
 * sex ratio at birth, and a logit conversion also gets a standard, made from the same tables or
 * from a second, extended set. A folder or set that does not serve ends in a FileError, so the
 * constructor does not finish with tables that reported a fault.
 */
#include "batch/run_options.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>

#include "engine/files.h"
#include "engine/vocabulary.h"

namespace zelk::analysis {

// Infinity is above 0, so it takes isfinite to refuse it.
bool is_design_factor(double deft) {
  return std::isfinite(deft) && deft > 0;
}

bool is_confidence(double confidence) {
  return confidence > 0 && confidence < 1;
}

std::vector<int> in_report_order(std::vector<int> families) {
  std::vector<int> ordered;
  // Walking the fixed order and not the input sorts the families, drops repeats and leaves out
  // numbers the order does not have. An empty list stays empty, which RunOptions reads as every
  // family.
  for (int f : vocabulary::kFamilyOrder)
    if (std::find(families.begin(), families.end(), f) != families.end()) ordered.push_back(f);
  return ordered;
}

namespace {

// TAB11 stands for the whole set here; the other tables are not looked for.
bool holds_tables(const std::filesystem::path& folder) {
  return find_file(folder, "TAB11").has_value();
}

// The set a folder of tables holds; a description that cannot be read is a file error.
TableSet table_set_of(const std::filesystem::path& folder) {
  const TableSetDescription d = describe_table_folder(folder);
  if (d.fault) throw FileError(d.fault->message);
  return d.set;
}

std::filesystem::path given_tables(const std::filesystem::path& folder,
                                   std::optional<TableSet> named) {
  if (!holds_tables(folder))
    throw FileError(folder.string() + ": holds no model life tables (TAB11 .. TAB39)");
  const TableSet held = table_set_of(folder);
  if (named && *named != held)
    throw FileError(folder.string() + ": holds the " + std::string(table_set_name(held)) +
                    " set of model life tables, not the " + std::string(table_set_name(*named)) +
                    " set");
  return folder;
}

}  // namespace

std::filesystem::path find_tables(const RunOptions& options, const std::filesystem::path& program) {
  // A folder the caller names is final: if it does not serve, given_tables throws and no other
  // place is tried.
  if (options.tables) return given_tables(*options.tables, options.life_tables);
  const TableSet set = options.life_tables.value_or(TableSet::y1983);
  std::vector<std::filesystem::path> candidates;
  if (!program.empty()) {
    const std::filesystem::path folder = program.parent_path();
    // For a program /usr/bin/zelk this is /usr/share/nuvir/ and the set's folder.
    candidates.push_back(folder.parent_path() / "share" / "nuvir" / table_set_names(set).folder);
    candidates.push_back(folder);
  }
  candidates.push_back(".");
  for (const auto& folder : candidates)
    if (holds_tables(folder) && table_set_of(folder) == set) return folder;
  throw FileError("no model life tables of the " + std::string(table_set_name(set)) +
                  " set (TAB11 .. TAB39) installed with zelk nor in the current directory; "
                  "name their folder with --tables DIR");
}

namespace {

std::unique_ptr<LoadedTables> load_tables(const std::filesystem::path& folder,
                                          std::optional<double> srb) {
  auto tables = std::make_unique<LoadedTables>(folder);
  if (tables->fault()) throw FileError(tables->fault()->message);
  if (srb) tables->combine_both_sexes(*srb);
  return tables;
}

}  // namespace

RunTables::RunTables(const RunOptions& options, const std::filesystem::path& program)
    : tables_(load_tables(find_tables(options, program), options.srb)) {
  if (options.conversion != Conversion::logit) return;
  LoadedTables* extended = tables_.get();
  std::unique_ptr<LoadedTables> own;
  // The run's own tables serve as the standard when they are the extended set and no other folder
  // is named.
  if (options.standard_tables || extended->description().set != TableSet::extended) {
    RunOptions set;
    set.life_tables = TableSet::extended;
    set.tables = options.standard_tables;
    try {
      own = load_tables(find_tables(set, program), options.srb);
    } catch (const FileError& error) {
      throw FileError(std::string("the standard of the logit conversion: ") + error.what());
    }
    extended = own.get();
  }
  standard_.emplace();
  if (const auto fault = make_logit_standard(*extended, options.standard_e0, *standard_))
    throw FileError(fault->message);
}

int default_jobs() {
  // hardware_concurrency may return 0 when the number is not known; the clamp makes that 1.
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
}

}  // namespace zelk::analysis
