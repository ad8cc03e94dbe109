#include "batch/population.h"

#include <algorithm>
#include <cmath>

namespace zelk::analysis {

void set_decimal_date(double date, RunRecord& data) {
  data.year = static_cast<std::int32_t>(std::floor(date));
  data.month = std::min(12, static_cast<int>((date - data.year) * 12) + 1);
}

}  // namespace zelk::analysis
