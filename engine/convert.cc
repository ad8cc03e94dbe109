#include "engine/convert.h"

namespace zelk {

Averages convert(int data_type, const Row& first, const Row& second, const Row& women) {
  Averages a;
  for (int i = 0; i < kAgeGroups; ++i) {
    switch (data_type) {
      case 1:  // ever born, surviving
        a.parity[i] = first[i] / women[i];
        a.surviving[i] = second[i] / women[i];
        break;
      case 2:  // ever born, dead
        a.parity[i] = first[i] / women[i];
        a.surviving[i] = (first[i] - second[i]) / women[i];
        break;
      case 3:  // surviving, dead
        a.parity[i] = (first[i] + second[i]) / women[i];
        a.surviving[i] = first[i] / women[i];
        break;
      case 4:  // average parity, proportion dead
        a.parity[i] = first[i];
        a.surviving[i] = (1 - second[i]) * a.parity[i];
        break;
      default:  // 5: average parity, average surviving
        a.parity[i] = first[i];
        a.surviving[i] = second[i];
        break;
    }
  }
  return a;
}

}  // namespace zelk
