/*
 * Finds the latest year an enumeration may have and splits decimal dates into year and month.
 */
#include "batch/population.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace zelk::analysis {

int next_year() {
  const auto today = std::chrono::year_month_day(
      std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
  return static_cast<int>(today.year()) + 1;
}

void set_decimal_date(double date, RunRecord& data) {
  data.year = static_cast<std::int32_t>(std::floor(date));
  // 2018.37 leaves 0.37 * 12 = 4.44, cut to 4, so month 5.
  data.month = std::min(12, static_cast<int>((date - data.year) * 12) + 1);
}

}  // namespace zelk::analysis
