/*
 * Turns the two data rows of a data set into parity and surviving children per woman. The data
 * type decides which quantity each row holds, and the loop then picks the matching formula for
 * each age group. Parity comes first because one of the surviving formulas multiplies by it.
 */
#include "engine/convert.h"

namespace zelk {

using vocabulary::Quantity;

Averages convert(int data_type, const Row& first, const Row& second, const Row& women) {
  const vocabulary::DataType& type = vocabulary::data_type(data_type);
  // The row that holds `quantity`, or none.
  auto row_of = [&](Quantity quantity) -> const Row* {
    return type.first == quantity ? &first : type.second == quantity ? &second : nullptr;
  };
  const Row* parity = row_of(Quantity::parity);
  const Row* ever_born = row_of(Quantity::ceb);
  const Row* surviving = row_of(Quantity::surviving);
  const Row* dead = row_of(Quantity::dead);
  const Row* proportion_dead = row_of(Quantity::proportion_dead);
  const Row* average_surviving = row_of(Quantity::average_surviving);
  Averages a;
  for (int i = 0; i < kAgeGroups; ++i) {
    if (parity)
      a.parity[i] = (*parity)[i];
    else if (ever_born)
      a.parity[i] = (*ever_born)[i] / women[i];
    else  // surviving and dead
      a.parity[i] = ((*surviving)[i] + (*dead)[i]) / women[i];

    // With parity 3.0 and proportion dead 0.1 this gives (1 - 0.1) * 3.0 = 2.7, without using
    // women, which may then be zero.
    if (average_surviving)
      a.surviving[i] = (*average_surviving)[i];
    else if (proportion_dead)
      a.surviving[i] = (1 - (*proportion_dead)[i]) * a.parity[i];
    else if (surviving)
      a.surviving[i] = (*surviving)[i] / women[i];
    else  // ever born and dead
      a.surviving[i] = ((*ever_born)[i] - (*dead)[i]) / women[i];
  }
  return a;
}

}  // namespace zelk
