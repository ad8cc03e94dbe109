/*
 * Checks the simulated clock by exact readings, and the system clock by range alone because its
 * time is not known beforehand.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(FakeClock, MovesOnlyWhenIdlingAndWrapsAtMidnight) {
  FakeClock clock(86399.5, 0.25);
  EXPECT_DOUBLE_EQ(clock.seconds_since_midnight(), 86399.5);
  EXPECT_DOUBLE_EQ(clock.seconds_since_midnight(), 86399.5);
  clock.idle();
  EXPECT_DOUBLE_EQ(clock.seconds_since_midnight(), 86399.75);
  clock.idle();
  // 86399.75 plus 0.25 is exactly 86400, which already wraps to 0.
  EXPECT_DOUBLE_EQ(clock.seconds_since_midnight(), 0.0);
  clock.idle();
  EXPECT_DOUBLE_EQ(clock.seconds_since_midnight(), 0.25);
  // Three idles of 0.25; the wrap leaves this sum alone.
  EXPECT_DOUBLE_EQ(clock.elapsed(), 0.75);
  clock.set(100);
  EXPECT_DOUBLE_EQ(clock.seconds_since_midnight(), 100.0);
}

TEST(SystemClock, ReadsWithinTheDay) {
  SystemClock clock;
  const double t = clock.seconds_since_midnight();
  EXPECT_GE(t, 0.0);
  EXPECT_LT(t, 86400.0);
}

}  // namespace
}  // namespace platform
