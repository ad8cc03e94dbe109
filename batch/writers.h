#pragma once
// The output formats of `zelk estimate`: CSV (one row per population, family and age group),
// JSON (one object per population with its estimates as an array) and the report (what the
// engine writes into OUTPUT.RES, one data set after another). A writer appends text to a
// string; it keeps no population.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "batch/population.h"
#include "batch/population_estimation.h"
#include "batch/text.h"  // append_number

namespace zelk::analysis {

enum class Format { csv, json, report };

class Writer {
 public:
  virtual ~Writer() = default;
  virtual void begin(std::string& out, const std::vector<std::string>& identifier_names) = 0;
  // `first` is true for the first population of the output.
  virtual void population(std::string& out, const Population& population,
                          const PopulationResult& result, bool first) = 0;
  virtual void end(std::string& out) = 0;
};

// How a CSV is written: commas, or semicolons with decimal commas, as the spreadsheets of
// countries that write 0,5 read them.
struct CsvStyle {
  char delimiter = ',';
};

// The rows of `families` (in the report's order; every family when empty).
std::unique_ptr<Writer> make_writer(Format format, const std::vector<int>& families = {},
                                    CsvStyle style = {});

struct GroupRange;
// The summary per population and family (population_summary.h), in CSV or JSON (one object
// per row).
std::unique_ptr<Writer> make_summary_writer(Format format, const GroupRange& groups,
                                            const std::vector<int>& families = {},
                                            CsvStyle style = {});

// A CSV field: quoted, with its quotes doubled, when it holds a comma (or the delimiter
// given), a quote or a line end.
void append_csv_field(std::string& out, std::string_view text);
void append_csv_field(std::string& out, std::string_view text, char delimiter);

}  // namespace zelk::analysis
