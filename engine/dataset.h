#pragma once
// The data set in INPUT.RES: title, header and the data records of its data type.
#include <array>
#include <cstdint>
#include <string>

#include "engine/records.h"

namespace zelk {

constexpr int kAgeGroups = 7;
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
  Row women{};  // data types 1 to 3 only
};

// Each read gives the outcome of its fixed-column read.
records::ReadOutcome read_title(records::RecordReader& in, RunRecord& run);
records::ReadOutcome read_header(records::RecordReader& in, RunRecord& run);
// Records 3 to 5 by the data type (1..5).
records::ReadOutcome read_data_records(records::RecordReader& in, RunRecord& run);
// The three records that follow a header with a bad data type, read as text and dropped.
records::ReadOutcome skip_data_records(records::RecordReader& in);

}  // namespace zelk
