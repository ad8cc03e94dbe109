#include "batch/survey_file.h"

#include <readstat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

namespace zelk::analysis {

namespace {

enum class Format { dta, sav };

struct Kind {
  Format format = Format::dta;
  // The longest a variable's value-label set name can be: ReadStat hands a Stata file's
  // names over as they stand in the file, without an end where a name fills its field.
  std::size_t label_name_most = std::string::npos;
};

// By the first bytes: SPSS's "$FL2" (or "$FL3", compressed), Stata's "<stata_dta>" (117 on,
// "<stata_dta><header><release>117") or a release byte of 104 to 115 before a byte order of
// 1 or 2. A name's field is 129 bytes from release 118, 33 from 108 and 9 before.
Kind sniff(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw FileError(path + ": cannot be opened");
  unsigned char head[31] = {};
  const std::size_t n = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  const std::string_view text(reinterpret_cast<const char*>(head), n);
  if (text.starts_with("$FL2") || text.starts_with("$FL3")) return {Format::sav};
  if (text.starts_with("<stata_dta>"))
    return {Format::dta, n == sizeof head && text.substr(28) == "117" ? 32u : 128u};
  if (n >= 2 && head[0] >= 104 && head[0] <= 115 && (head[1] == 1 || head[1] == 2))
    return {Format::dta, head[0] < 108 ? 8u : 32u};
  throw FileError(path + ": neither a Stata .dta nor an SPSS .sav file");
}

struct Reading {
  const std::string* path = nullptr;
  const SurveyOptions* options = nullptr;
  std::size_t label_name_most = std::string::npos;
  std::vector<std::string> names, label_sets;
  std::vector<bool> texts;
  std::map<std::string, std::map<double, std::string>> labels;
  // Of each file variable: its column in `table`, or -1.
  std::vector<int> column_of;
  WomenTable table;
  long expected_rows = -1;
  std::size_t bytes = 0;  // the file's
  bool planned = false;
  std::string missing;  // why the survey cannot take the file
  std::string error;
};

// The columns the survey takes, once the variables are known; false when one is missing.
bool plan(Reading& r) {
  r.planned = true;
  r.column_of.assign(r.names.size(), -1);
  try {
    for (std::size_t i : survey_variables(r.names, *r.options, *r.path)) {
      r.column_of[i] = static_cast<int>(r.table.columns.size());
      WomenColumn column;
      column.name = r.names[i];
      column.text = r.texts[i];
      // The header's count is only believed as far as the file could hold that many rows.
      if (r.expected_rows > 0)
        column.numbers.reserve(std::min(static_cast<std::size_t>(r.expected_rows), r.bytes));
      r.table.columns.push_back(std::move(column));
    }
  } catch (const ColumnNameError& e) {
    r.missing = e.what();
    return false;
  }
  return true;
}

int on_metadata(readstat_metadata_t* metadata, void* context) {
  static_cast<Reading*>(context)->expected_rows = readstat_get_row_count(metadata);
  return READSTAT_HANDLER_OK;
}

int on_variable(int, readstat_variable_t* variable, const char* labels, void* context) {
  auto& r = *static_cast<Reading*>(context);
  // A damaged file's variable may come without a name; it is then none the survey takes.
  const char* name = readstat_variable_get_name(variable);
  r.names.emplace_back(name ? name : "");
  r.label_sets.emplace_back(labels ? labels : "", labels ? strnlen(labels, r.label_name_most) : 0);
  r.texts.push_back(readstat_variable_get_type(variable) == READSTAT_TYPE_STRING);
  return READSTAT_HANDLER_OK;
}

int on_value(int row, readstat_variable_t* variable, readstat_value_t value, void* context) {
  auto& r = *static_cast<Reading*>(context);
  if (!r.planned && !plan(r)) return READSTAT_HANDLER_ABORT;
  const auto index = static_cast<std::size_t>(readstat_variable_get_index(variable));
  if (index >= r.column_of.size() || r.column_of[index] < 0) return READSTAT_HANDLER_OK;
  WomenColumn& column = r.table.columns[static_cast<std::size_t>(r.column_of[index])];
  const auto at = static_cast<std::size_t>(row);
  r.table.rows = std::max(r.table.rows, at + 1);
  if (column.numbers.size() <= at) column.numbers.resize(at + 1, std::nan(""));
  if (column.text && column.texts.size() <= at) column.texts.resize(at + 1);
  if (readstat_value_is_missing(value, variable)) return READSTAT_HANDLER_OK;
  if (readstat_value_type(value) == READSTAT_TYPE_STRING) {
    const char* text = readstat_string_value(value);
    if (column.text) column.texts[at] = text ? text : "";
    column.numbers[at] = 0;
  } else {
    column.numbers[at] = readstat_double_value(value);
  }
  return READSTAT_HANDLER_OK;
}

int on_label(const char* set, readstat_value_t value, const char* label, void* context) {
  auto& r = *static_cast<Reading*>(context);
  if (readstat_value_type(value) != READSTAT_TYPE_STRING &&
      !readstat_value_is_tagged_missing(value))
    r.labels[set ? set : ""][readstat_double_value(value)] = label ? label : "";
  return READSTAT_HANDLER_OK;
}

void on_error(const char* message, void* context) {
  auto& r = *static_cast<Reading*>(context);
  if (r.error.empty() && message) r.error = message;
  while (!r.error.empty() && (r.error.back() == '\n' || r.error.back() == ' ')) r.error.pop_back();
}

readstat_error_t parse(const std::string& path, Reading& r) {
  const Kind kind = sniff(path);
  r.label_name_most = kind.label_name_most;
  std::error_code unknown;
  r.bytes = static_cast<std::size_t>(std::filesystem::file_size(path, unknown));
  if (unknown) r.bytes = 0;
  readstat_parser_t* parser = readstat_parser_init();
  readstat_set_metadata_handler(parser, on_metadata);
  readstat_set_variable_handler(parser, on_variable);
  readstat_set_value_handler(parser, on_value);
  readstat_set_value_label_handler(parser, on_label);
  readstat_set_error_handler(parser, on_error);
  const readstat_error_t status = kind.format == Format::dta
                                      ? readstat_parse_dta(parser, path.c_str(), &r)
                                      : readstat_parse_sav(parser, path.c_str(), &r);
  readstat_parser_free(parser);
  return status;
}

}  // namespace

WomenTable read_women_file(const std::string& path, const SurveyOptions& options) {
  Reading r;
  r.path = &path;
  r.options = &options;
  const readstat_error_t status = parse(path, r);
  if (!r.missing.empty()) throw ColumnNameError(r.missing);
  if (status != READSTAT_OK)
    throw FileError(path + ": cut off or damaged (" +
                    (r.error.empty() ? std::string(readstat_error_message(status)) : r.error) +
                    ")");
  if (!r.planned && !plan(r)) throw ColumnNameError(r.missing);
  // A file's value labels may follow its data (Stata's do).
  for (std::size_t i = 0; i < r.names.size(); ++i) {
    if (r.column_of[i] < 0) continue;
    WomenColumn& column = r.table.columns[static_cast<std::size_t>(r.column_of[i])];
    if (const auto set = r.labels.find(r.label_sets[i]);
        !r.label_sets[i].empty() && set != r.labels.end())
      column.labels = set->second;
    column.numbers.resize(r.table.rows, std::nan(""));
    if (column.text) column.texts.resize(r.table.rows);
  }
  return std::move(r.table);
}

}  // namespace zelk::analysis
