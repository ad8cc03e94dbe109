#pragma once
// The time-of-day clock in seconds since midnight, with fractions.
namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double seconds_since_midnight() = 0;
  // Lets a moment pass while a caller waits on the clock.
  virtual void idle() = 0;
};

class SystemClock final : public Clock {
 public:
  double seconds_since_midnight() override;
  void idle() override;  // sleeps a few milliseconds
};

// For tests: time moves only when a waiter idles, by a fixed step, and wraps at midnight.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(double start = 36000.0, double step = 0.01) : now_(start), step_(step) {}
  double seconds_since_midnight() override { return now_; }
  void idle() override;
  void set(double seconds) { now_ = seconds; }
  double elapsed() const { return elapsed_; }

 private:
  double now_;
  double step_;
  double elapsed_ = 0;
};

}  // namespace platform
