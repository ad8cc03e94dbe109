#pragma once
// A model life table for tests of placement.
#include "engine/lifetable.h"

namespace zelk::testing {

// `rows` rows falling in every column, in binary fractions so that interpolation is exact;
// the columns differ so that the columns 1 and 4 used for q(1) and q(5) can be told apart.
inline LifeTable falling_table(int rows) {
  LifeTable t;
  t.rows = rows;
  if (static_cast<int>(t.q.size()) < rows) t.q.resize(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r)
    for (int j = 0; j < 7; ++j) t.q[r][j] = (64 - r) / 128.0 * (j + 1) / 8.0;
  return t;
}

}  // namespace zelk::testing
