#pragma once
// A console for tests: keys are fed by the test, screen rows are read back as text, beeps
// are counted. When the fed keys run out, read_key throws ScriptEnded so a test ends.
#include <deque>
#include <stdexcept>
#include <string_view>

#include "platform/console.h"

namespace platform {

struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("scripted console: no more keys") {}
};

class ScriptedConsole final : public Console {
 public:
  void feed(Key k) { keys_.push_back(k); }
  void type(std::string_view text);  // one key per character
  void enter() { feed(key::kEnterKey); }
  void answer(std::string_view text) {
    type(text);
    enter();
  }
  // The program is told to end (SIGTERM, 15) or its terminal goes (SIGHUP, 1) here, after the
  // keys fed so far: the wait that comes to it throws EndRequested.
  void end_by(int signal) { keys_.push_back(Key{kEndMark, signal}); }

  Key read_key() override;
  std::optional<Key> poll_key() override;
  void beep() override { ++beeps_; }
  void present() override {}

  int beeps() const { return beeps_; }
  std::string row(int r) const { return screen_.row_text(r); }
  std::size_t pending() const { return keys_.size(); }

 private:
  static constexpr int kEndMark = -1;
  std::deque<Key> keys_;
  int beeps_ = 0;
};

}  // namespace platform
