#pragma once
// The population stream: the inputs of an analysis command read one population at a time,
// each with its identifiers and the data set the engine takes, or with the problem that made
// it unusable. A problem of the whole input (a file that cannot be read, a CSV without a
// header or with a required column missing) throws FileError instead.
#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/field_source.h"
#include "batch/jackknife.h"
#include "engine/dataset.h"

namespace zelk::analysis {

// A fault of a whole input file or of the output: the command ends with exit status 2 and
// leaves no output file.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A column the header names that the run cannot take: misspelt, or with --id neither known
// nor named. A usage error, though found in a file.
class ColumnNameError : public FileError {
 public:
  using FileError::FileError;
};

// Where a CSV population's values stand, for messages that name the line: how its source
// names places, the place of each age group's row, and of the rows that gave the month and
// the mean age.
struct SourceLines {
  Places places;
  std::array<long, kAgeGroups> group{};
  long month = 0;
  long mean_age = 0;
};

struct Population {
  // One value per name of the stream's identifier_names(), exactly as read (empty where the
  // population's file has no such column).
  std::vector<std::string> identifiers;
  // Where it was read, for messages: "regions.csv lines 2-8" or "CHILD1.DAT".
  std::string where;
  // The data set as the engine takes it. From a CSV the title is the whole text given (the
  // report shows its first 72 characters) and the data type is 1 to 5.
  RunRecord data;
  // How far the data set could be read. A CSV population with a problem is `unreadable`, so
  // that its report is the procedure-failed notice, as for a data set that does not read.
  DataSetReading reading;
  // Not empty when the population cannot be estimated for a reason found while reading (an
  // age group missing, repeated or unknown, a number that does not read, data columns of two
  // data types, a data set file that is empty or does not read): one line naming the file,
  // line and field. The checks of the estimation come later (see result.h).
  std::string problem;
  // 1, 2, ... in input order across all the inputs of a run, so that populations with the
  // same identifiers stay apart.
  long number = 0;
  // The design factor of the population's sample, when a CSV's deft column gives one.
  std::optional<double> deft;
  // For data types 4 and 5: data.women holds the women of each age group, given in a CSV's
  // women column. (Types 1 to 3 always hold them.)
  bool women_given = false;
  // From a CSV: where its values stand.
  std::optional<SourceLines> lines;
  // What the reader left out or took otherwise than given, for the population's message
  // ("t.csv line 9: age group 50-54 left out (outside 15-49)").
  std::vector<std::string> notes;
  // Lines for standard error that came with this population: each thing of its file noted
  // once (a row left out, the file's encoding), not once for every population it touches.
  std::vector<std::string> notices;
  // From a survey's clusters (data holds their totals): the errors are jackknifed.
  std::shared_ptr<const ClusterTable> clusters;
};

// A decimal date (2018.37) as the engine dates a population: its year and month.
void set_decimal_date(double date, RunRecord& data);
// The last year an enumeration may have: years run from 1900 to next year, so that a year
// written with two digits ("19") is not taken for the year 19.
int next_year();

class PopulationStream {
 public:
  virtual ~PopulationStream() = default;
  // The identifier columns, in output order: the other columns of the CSV files in the order
  // first seen, and `data_set` (the file name as given) when data set files are read.
  virtual const std::vector<std::string>& identifier_names() const = 0;
  // The next population, in input order; false after the last. Throws FileError.
  virtual bool next(Population& population) = 0;
};

// The inputs of a command, in the order given: "-" is standard input (`stdin_fd`). A name
// ending in .csv (any case) is a tidy CSV; any other is a CSV when its first line names an
// `age_group` column and a data set file otherwise. Every file is opened and every CSV header
// read here, so a file error throws FileError before the first population.
struct CsvOptions;
std::unique_ptr<PopulationStream> open_inputs(const std::vector<std::string>& files,
                                              int stdin_fd = 0);
std::unique_ptr<PopulationStream> open_inputs(const std::vector<std::string>& files, int stdin_fd,
                                              const CsvOptions& options);

// The populations of a source of named fields other than a file (a caller's columns), read
// by the rules of a tidy CSV and numbered from 1.
std::unique_ptr<PopulationStream> open_fields(std::unique_ptr<FieldSource> fields,
                                              const CsvOptions& options);

}  // namespace zelk::analysis
