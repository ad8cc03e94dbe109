#include "batch/progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zelk::analysis {
namespace {

using namespace std::chrono_literals;

TEST(Progress, ShowsAfterASecondAndClearsItsLine) {
  std::ostringstream err;
  std::chrono::steady_clock::time_point now{};
  {
    Progress progress(err, [&] { return now; });
    now += 500ms;
    progress.update(100);
    EXPECT_EQ(err.str(), "");  // a short run shows nothing
    now += 500ms;
    progress.update(2000);
    EXPECT_EQ(err.str(), "\rzelk: 2000 populations, 2000 a second");
    now += 100ms;
    progress.update(2100);  // too soon to draw again
    now += 900ms;
    progress.update(4000);
    EXPECT_EQ(err.str(),
              "\rzelk: 2000 populations, 2000 a second\rzelk: 4000 populations, 2000 a second");
    err.str("");
    progress.clear();  // before a message: the line goes
    EXPECT_EQ(err.str(), "\r" + std::string(37, ' ') + "\r");
    err.str("");
  }
  EXPECT_EQ(err.str(), "");  // cleared already
}

}  // namespace
}  // namespace zelk::analysis
