#pragma once
// Records of a comma-separated file (UTF-8, quoted fields, LF or CR LF line ends) read from
// an open file one at a time, and the tidy CSV of populations built on them.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/population.h"

namespace zelk::analysis {

class CsvRecords {
 public:
  // `name` is the file's name in messages; the reader does not close `fd`. `prefix` holds
  // bytes already taken from the file, read before the rest.
  CsvRecords(int fd, std::string name, std::string prefix = {});

  // The fields of the next record that is not blank; false at the end. A quoted field may
  // hold commas, quotes written twice and line ends. Throws FileError for a read failure, a
  // quote left open at the end, text after a closing quote, or bytes that are not UTF-8.
  bool next(std::vector<std::string>& fields);
  // The line on which the last record began (from 1).
  long line() const { return record_line_; }
  const std::string& name() const { return name_; }

 private:
  bool fill();
  [[noreturn]] void fail(const std::string& what) const;

  int fd_;
  std::string name_;
  std::string prefix_;
  std::unique_ptr<char[]> buffer_;
  const char* data_ = nullptr;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool at_end_ = false;
  bool started_ = false;  // the byte order mark has been looked for
  long line_ = 1;
  long record_line_ = 0;
};

// The populations of one tidy CSV. The header is read when made (FileError when it is
// missing, names a column twice, lacks a required column, has no data type's columns, or an
// identifier column that an output column would clash with).
class CsvPopulations : public PopulationStream {
 public:
  CsvPopulations(int fd, std::string name, std::string prefix = {});
  ~CsvPopulations() override;
  const std::vector<std::string>& identifier_names() const override;
  bool next(Population& population) override;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// A number of a CSV field: blanks around it, an optional sign, digits with an optional point
// and exponent; nothing else, and finite.
bool parse_number_text(std::string_view text, double& value);

}  // namespace zelk::analysis
