#pragma once
// How far a long run is, on a terminal: after a second, the populations written and their
// rate on one line of standard error, redrawn a few times a second and cleared at the end.
#include <chrono>
#include <functional>
#include <ostream>

namespace zelk::analysis {

class Progress {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  explicit Progress(std::ostream& err, Clock now = std::chrono::steady_clock::now);
  ~Progress();

  // `done` populations are written.
  void update(long done);
  // Before other text goes to standard error: the line is cleared, to be drawn again later.
  void clear();

 private:
  std::ostream& err_;
  Clock now_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point drawn_;
  std::size_t width_ = 0;  // of the line shown; 0: none
};

}  // namespace zelk::analysis
