#pragma once
// The data set in INPUT.RES: title, header and the data records of its data type.
//
// Failures: reading gives a DataSetReading, the outcome of the whole data set, which holds
// the file's FileFault when a read of the file failed. Nothing here throws.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/records.h"
#include "engine/vocabulary.h"

namespace zelk {

using Row = std::array<double, kAgeGroups>;

struct RunRecord {
  std::string title = std::string(72, ' ');
  std::int32_t month = 0;
  std::int32_t year = 0;
  std::int32_t sex = 0;
  double mean_age = 0;  // 0: not given
  std::int32_t data_type = 0;
  Row first_row{};
  Row second_row{};
  Row women{};  // only where the data type counts
};

// How far the reading of a whole data set got, in the order of the run: title, header, then
// (when the header's data type, month and sex pass) the data records.
struct DataSetReading {
  enum class Outcome {
    whole,         // every record the data type needs was read
    empty,         // no title record, or a file fault before anything to report
    unreadable,    // a record missing or not numeric: the procedure-failed notice
    header_fault,  // a data type, month or sex that fails its check; no data record read
  };
  Outcome outcome = Outcome::empty;
  // header_fault with a bad data type: the three records after the header were not all there.
  bool short_after_data_type = false;
  // unreadable: the record (from 1) that could not be read, and, when it was there but not
  // numeric, the failing field.
  int record = 0;
  bool missing = false;
  records::RecordReader::Fault fault;
  // A read of the file failed: the run ends with this fault. The outcome is then what stands
  // in the report before it: empty, or header_fault for a bad data type (whose error text is
  // written, without the procedure-failed notice).
  std::optional<FileFault> file_fault;
};

// Reads one data set the way the run does; `run` holds what was read.
DataSetReading read_data_set(records::RecordReader& in, RunRecord& run);

// Each read gives the outcome of its fixed-column read.
records::ReadOutcome read_title(records::RecordReader& in, RunRecord& run);
records::ReadOutcome read_header(records::RecordReader& in, RunRecord& run);
// Records 3 to 5 by the data type (1..5).
records::ReadOutcome read_data_records(records::RecordReader& in, RunRecord& run);
// The three records that follow a header with a bad data type, read as text and dropped.
records::ReadOutcome skip_data_records(records::RecordReader& in);

// ---- Writing ----

// A data set written as the worksheet saves it: five records of 72 columns. Each figure takes
// the fewest decimals that read back to the same value, or as many as its field holds.
struct DataSetWriting {
  bool written = false;  // false: a figure does not fit its field, and nothing was written
  // The figures (record from 1, field from 1) that could only be written rounded, or, when
  // not written, the one that does not fit.
  struct Field {
    int record = 0;
    int field = 0;
  };
  std::vector<Field> rounded;
  Field too_wide;
  bool title_cut = false;  // the title was longer than 72 characters
};
DataSetWriting write_data_set(records::LineSink& sink, const RunRecord& run);

}  // namespace zelk
