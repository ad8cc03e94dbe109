#pragma once
// Records of a delimited file (UTF-8 text as decoding.h makes it, quoted fields, LF or CR LF
// line ends; fields apart by commas, semicolons or tabs) read from an open file one at a
// time, and the tidy CSV of populations built on them.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/decoding.h"
#include "batch/field_source.h"
#include "batch/population.h"

namespace zelk::analysis {

// How a run reads its CSV files.
struct CsvOptions {
  // ',', ';' or '\t'; 0: the header line tells. With semicolons a decimal may be written
  // with a comma ("0,5"), as spreadsheets of many countries write it. Not with tabs: there
  // "1,000" is as likely a thousand as a one.
  char delimiter = 0;
  // --id: the identifier columns; then a column neither known nor named is a usage error.
  std::optional<std::vector<std::string>> ids;
  // How messages call the option that names them: zelk's --id, or R's argument.
  std::string ids_argument = "--id";
  // How a file's bytes are text (gzip and UTF-16 with its mark are told by the bytes).
  Encoding encoding = Encoding::detect;
  // With a cluster column, whether the jackknife is JKn (its strata from a stratum column).
  bool stratified = false;
};

// The delimiter a header line uses: the one that makes a field of age_group, else the one
// that splits it into most fields (a comma when none does).
char header_delimiter(std::string_view first_line);
// Whether a first line names an age_group column, whatever its delimiter.
bool names_age_group(std::string_view first_line);

// The fields of a delimited file, as a source of named fields.
class CsvRecords final : public FieldSource {
 public:
  // `name` is the file's name in messages; the reader does not close `fd`. `prefix` holds
  // bytes already taken from the file, read before the rest. A `delimiter` of 0 is told by
  // the first line.
  CsvRecords(int fd, std::string name, std::string prefix = {}, char delimiter = ',',
             Encoding encoding = Encoding::detect);

  // The fields of the next record that is not blank; false at the end. A quoted field may
  // hold delimiters, quotes written twice and line ends. Throws FileError for a read failure,
  // a quote left open at the end, text after a closing quote, or bytes that are not UTF-8.
  bool next(std::vector<std::string>& fields) override;
  // The line on which the last record began (from 1).
  long line() const { return record_line_; }
  long place() const override { return record_line_; }
  const Places& places() const override { return places_; }
  const std::string& name() const { return places_.source; }
  std::string take_notice() override { return text_.take_notice(); }
  // The delimiter, once the first record is read.
  char delimiter() const override { return delimiter_; }

 private:
  bool fill();
  // The next byte, or -1 at the end.
  int peek();
  void start();
  int quoted_field(std::string& field);
  int plain_field(std::string& field);
  [[noreturn]] void fail(const std::string& what) const;

  Places places_;
  DecodedText text_;
  std::unique_ptr<char[]> buffer_;
  const char* data_ = nullptr;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool at_end_ = false;
  bool started_ = false;  // the byte order mark and the delimiter have been looked for
  char delimiter_;
  long line_ = 1;
  long record_line_ = 0;
};

// The populations of one tidy CSV. The header is read when made (FileError when it is
// missing, names a column twice, lacks a required column, has no data type's columns, or an
// identifier column that an output column would clash with; ColumnNameError for a column
// that is misspelt or, with --id, not named).
class CsvPopulations : public PopulationStream {
 public:
  CsvPopulations(int fd, std::string name, std::string prefix = {}, const CsvOptions& options = {});
  // The same over any source of named fields (a caller's columns); `options.delimiter` is
  // the source's.
  explicit CsvPopulations(std::unique_ptr<FieldSource> fields, const CsvOptions& options = {});
  ~CsvPopulations() override;
  const std::vector<std::string>& identifier_names() const override;
  bool next(Population& population) override;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// A number of a CSV field: blanks around it, an optional sign, digits with an optional point
// (or, when `decimal_comma`, one comma instead) and exponent; nothing else, and finite.
bool parse_number_text(std::string_view text, double& value, bool decimal_comma = false);

// Whether a field says "no value", as R, Stata and spreadsheets write it: empty, NA, . or
// NaN, in any case, blanks around.
bool is_missing_value(std::string_view text);

}  // namespace zelk::analysis
