#pragma once
// The estimation report: the Coale-Demeny section, then the Tessaravendill section.
#include <string>

#include "engine/convert.h"
#include "engine/estimate.h"
#include "engine/records.h"
#include "engine/table_set.h"

namespace zelk {

struct ReportInput {
  std::string title;  // 72 characters
  int sex = 0;
  int month = 0;
  int year = 0;
  double mean_age = 0;  // after the default
  bool mean_age_default = false;
  Averages averages;
  Estimates estimates;  // t(x) and reference dates rounded
  // The extended set's notes name its ends, the e0 of its first and last rows.
  TableSet table_set = TableSet::y1983;
  double first_e0 = 0, last_e0 = 0;
};

void write_estimation_report(records::LineSink& out, const ReportInput& input);

}  // namespace zelk
