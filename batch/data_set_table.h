#pragma once
// A data set file as the columns of a tidy table, and one population of such a table as a
// data set file: for callers that hold tables, such as R's read_data_set() and
// write_data_set().
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "batch/population.h"
#include "engine/vocabulary.h"

namespace zelk::analysis {

struct DataSetColumns {
  std::string title;  // without its trailing blanks
  int month = 0, year = 0;
  std::string sex;                 // male, female, both, or the code when it is none of them
  std::optional<double> mean_age;  // none when not given
  int data_type = 0;
  // The tidy table's names of the data columns of the data type: the first and second
  // records, and "women" where the women are counts (empty otherwise, or for an unknown type).
  std::array<std::string, 3> names;
  std::array<double, kAgeGroups> first{}, second{}, women{};
};

// The data set file at `path`, as the engine reads it. Throws FileError when it cannot be
// read, is a tidy CSV, or holds no data set.
DataSetColumns read_data_set_columns(const std::string& path);

struct DataSetText {
  std::string text;                // the file's lines, as the worksheet saves them
  std::string refusal;             // why it cannot be written; empty when it can
  std::vector<std::string> notes;  // what was cut or rounded to fit
};

// The one population of `table` as a data set file's text.
DataSetText data_set_text(PopulationStream& table);

}  // namespace zelk::analysis
