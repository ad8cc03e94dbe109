/*
 * Keeps one status line on a stream by returning to its start and writing over it. The width of
 * the last line drawn is the shared state: it tells later calls how much to overwrite, and 0 means
 * that no line is shown.
 */
#include "batch/progress.h"

#include <string>

namespace zelk::analysis {

namespace {

constexpr auto kFirstAfter = std::chrono::seconds(1);
constexpr auto kEvery = std::chrono::milliseconds(250);

}  // namespace

Progress::Progress(std::ostream& err, Clock now) : err_(err), now_(std::move(now)) {
  start_ = now_();
}

Progress::~Progress() {
  clear();
}

void Progress::update(long done) {
  const auto now = now_();
  // Past this test at least a second has gone by, so the rate never divides by zero. The shorter
  // wait holds only while a line is shown.
  if (now - start_ < kFirstAfter || (width_ > 0 && now - drawn_ < kEvery)) return;
  drawn_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::string line = "zelk: " + std::to_string(done) +
                     (done == 1 ? " population, " : " populations, ") +
                     std::to_string(static_cast<long>(double(done) / seconds)) + " a second";
  const std::size_t width = line.size();
  // Blanks cover the tail of a longer line drawn before.
  if (width < width_) line.append(width_ - width, ' ');
  err_ << '\r' << line << std::flush;
  width_ = width;
}

void Progress::clear() {
  if (width_ == 0) return;
  err_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
  width_ = 0;
}

}  // namespace zelk::analysis
