/*
 * Reads local wall time as seconds since midnight and steps the simulated time of FakeClock.
 */
#include "platform/clock.h"

#include <time.h>

#include <chrono>
#include <thread>

namespace platform {

namespace {
constexpr double kDay = 86400.0;
}

double SystemClock::seconds_since_midnight() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
}

void SystemClock::idle() {
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void FakeClock::idle() {
  now_ += step_;
  // One subtraction is enough while now_ starts within the day and a step is no longer than one.
  if (now_ >= kDay) now_ -= kDay;
  elapsed_ += step_;
}

}  // namespace platform
