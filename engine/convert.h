#pragma once
// The five data types turned into average parity P(i) and average surviving S(i).
#include "engine/dataset.h"

namespace zelk {

struct Averages {
  Row parity{};     // P(i), children ever born per woman
  Row surviving{};  // S(i), children surviving per woman
};

// data_type is 1..5; the women row is used only by the data types that count.
Averages convert(int data_type, const Row& first, const Row& second, const Row& women);

}  // namespace zelk
