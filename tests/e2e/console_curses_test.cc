// The terminal console, driven through tmux: what it draws, the key codes it delivers, the
// message on a terminal that is too small, and the terminal restored on every way out.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Makes one shell word of the text. A quote inside closes the word, adds an escaped quote and
// opens it again, so it's becomes 'it'\''s'. Commands here pass through more than one shell, and
// each layer is quoted once.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Returns the command's standard output, or an empty string when the pipe cannot be opened. The
// exit status is dropped, so callers judge by the text.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ::pclose(p);
  return out;
}

// One detached tmux server of its own, so that nothing of the user's tmux is touched.
class Terminal {
 public:
  Terminal(int width, int height, const std::string& command) {
    static int count = 0;
    // The stream is a temporary, so the file is complete and closed before the server below reads
    // it. With remain-on-exit the pane outlives its command and its rows can still be read.
    std::ofstream(dir_ / "tmux.conf") << "set -g remain-on-exit on\n";
    // The process id separates test processes running side by side, the counter separates the
    // terminals within one.
    socket_ = "nuvir-test-" + std::to_string(::getpid()) + "-" + std::to_string(++count);
    tmux("-f " + quoted((dir_ / "tmux.conf").string()) + " new-session -d -s probe -x " +
         std::to_string(width) + " -y " + std::to_string(height) + " " + quoted(command));
  }
  // Runs before the members are destroyed, so the scratch folder still exists while the server is
  // shut down.
  ~Terminal() { tmux("kill-server"); }
  const fs::path& dir() const { return dir_; }

  std::string tmux(const std::string& args) {
    return run("tmux -L " + socket_ + " " + args + " 2>/dev/null");
  }
  // With escapes the rows keep their colour sequences; without them they are plain text.
  std::vector<std::string> rows(bool escapes = false) {
    std::istringstream in(
        tmux(std::string("capture-pane -p ") + (escapes ? "-e " : "") + "-t probe"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Rows count from 1. A row that was not captured reads as empty, so a waiting caller simply
  // tries again.
  std::string row(int r) {
    const auto all = rows();
    return r >= 1 && r <= static_cast<int>(all.size()) ? all[r - 1] : std::string();
  }
  // The names go out unquoted so that the shell splits them: "q a b" is three keys.
  void keys(const std::string& names) { tmux("send-keys -t probe " + names); }
  // Waits until the condition holds, at most twenty seconds (CI machines can be slow).
  bool wait_for(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The condition may have come true during the last sleep.
    return done();
  }
  bool wait_for_row(int r, const std::string& text) {
    return wait_for([&] { return row(r) == text; });
  }

 private:
  // Must stay declared before dir_, whose initializer reads it.
  test_support::TempFolder scratch_{"nuvir-tmux"};
  fs::path dir_ = scratch_.path();
  std::string socket_;
};

TEST(CursesConsole, DrawsTheScreenAndDeliversPcKeyCodes) {
  Terminal t(80, 25, NUVIR_CURSES_PROBE);
  ASSERT_TRUE(t.wait_for_row(4, "ready")) << t.row(4);
  EXPECT_EQ(t.row(1), "NUVIR terminal probe");
  EXPECT_EQ(t.row(2), "    bright");
  EXPECT_EQ(t.row(3), "    inverse");
  EXPECT_EQ(t.row(25), "row 25 footer");
  // tmux counts the cursor from 0, so 3,5 is row 4, column 6, just after "ready".
  EXPECT_EQ(t.tmux("display-message -p -t probe '#{cursor_y},#{cursor_x}'"), "3,5\n");
  // Light grey on black, bright white on black, black on light grey.
  const auto coloured = t.rows(true);
  ASSERT_GE(coloured.size(), 3u);
  EXPECT_EQ(coloured[0].find("\x1b[37m\x1b[40mNUVIR"), 0u) << coloured[0];
  EXPECT_NE(coloured[1].find("\x1b[97mbright"), std::string::npos) << coloured[1];
  EXPECT_NE(coloured[2].find("\x1b[30m\x1b[47minverse"), std::string::npos) << coloured[2];

  // Pairs a tmux key name with the two numbers the probe shows: a key with a character gives its
  // code and 0, one without gives 0 and a second number, as Right gives 0 77.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a", "97 0"},      {"Enter", "13 0"},  {"BSpace", "8 0"}, {"Tab", "9 0"},
      {"BTab", "0 15"},   {"Escape", "27 0"}, {"Right", "0 77"}, {"Left", "0 75"},
      {"Up", "0 72"},     {"Down", "0 80"},   {"Home", "0 71"},  {"End", "0 79"},
      {"PPage", "0 73"},  {"NPage", "0 81"},  {"IC", "0 82"},    {"DC", "0 83"},
      {"C-End", "0 117"}, {"F1", "0 59"},     {"F4", "0 62"},    {"F10", "0 68"},
  };
  int n = 0;
  for (const auto& [name, code] : cases) {
    t.keys(name);
    // The running count exposes a lost or doubled key, which would put it out of step from then
    // on.
    const std::string want = "key " + code + " #" + std::to_string(++n);
    EXPECT_TRUE(t.wait_for_row(5, want)) << name << ": " << t.row(5);
  }

  // BSpace takes back the b, which leaves ac as the answer.
  t.keys("q a b BSpace c F2 Enter");
  EXPECT_TRUE(t.wait_for_row(11, "got [ac] F2")) << t.row(10) << "|" << t.row(11);
  EXPECT_EQ(t.row(10), "answer> ac");
}

TEST(CursesConsole, ASmallTerminalIsAskedToGrowAndTheScreenReturnsWhenItDoes) {
  Terminal t(60, 20, NUVIR_CURSES_PROBE);
  ASSERT_TRUE(t.wait_for_row(1, "Please enlarge the terminal")) << t.row(1);
  EXPECT_EQ(t.row(2), "to at least 80 x 25.");
  EXPECT_EQ(t.row(3), "It is now 60 x 20.");
  t.keys("a");  // not seen, so not taken
  t.tmux("resize-window -t probe -x 80 -y 25");
  ASSERT_TRUE(t.wait_for_row(4, "ready")) << t.row(1);
  EXPECT_EQ(t.row(1), "NUVIR terminal probe");
  // Too few columns alone bring the message back, although 25 rows are enough.
  t.tmux("resize-window -t probe -x 70 -y 25");
  EXPECT_TRUE(t.wait_for_row(3, "It is now 70 x 25."));
  t.tmux("resize-window -t probe -x 100 -y 30");
  EXPECT_TRUE(t.wait_for_row(25, "row 25 footer"));
  // Count 1 confirms that the a typed on the small terminal was not taken.
  t.keys("Right");
  EXPECT_TRUE(t.wait_for_row(5, "key 0 77 #1")) << t.row(5);
}

// The shell runs the probe, then records its exit status and the terminal's modes.
TEST(CursesConsole, TheTerminalIsRestoredOnEveryWayOut) {
  struct Case {
    std::string how;
    std::string outside;  // what the test does to the waiting probe
    int status;
  };
  // The shell reports a death by signal as 128 plus its number: 11 for a bad memory access, 6 for
  // an abort, which an uncaught exception also ends in. A plain exit keeps its own status, here 3.
  const std::vector<Case> cases = {
      {"", "", 0},
      {"segv", "", 128 + 11},
      {"abort", "", 128 + 6},
      {"throw", "", 128 + 6},
      {"exit", "", 3},
      {"wait", "TERM", 128 + 15},
      {"wait", "HUP", 128 + 1},
      {"wait", "C-c", 128 + 2},
  };
  for (const Case& c : cases) {
    const std::string label = c.how + " " + c.outside;
    const fs::path out = fs::temp_directory_path() / ("nuvir-tty-" + std::to_string(::getpid()));
    // The name depends only on the process id, so the cases share it. A file left from an earlier
    // case would satisfy the wait below too soon.
    fs::remove(out);
    // The shell ignores Ctrl+C so that it survives to write the report. An ignored signal stays
    // ignored in the programs it starts.
    const std::string script = "trap '' INT; " + quoted(NUVIR_CURSES_PROBE) + " " + c.how +
                               "; echo status=$? > " + quoted(out.string()) + "; stty -a >> " +
                               quoted(out.string());
    Terminal t(80, 25, "sh -c " + quoted(script));
    // Some ways out end the probe so quickly that its screen may never be seen; the report file
    // then ends the wait.
    ASSERT_TRUE(t.wait_for([&] { return t.row(1) == "NUVIR terminal probe" || fs::exists(out); }))
        << label;
    if (c.how.empty()) t.keys("q Enter x");
    if (c.outside == "C-c") {
      // The pid row shows that the probe has come to its wait. Ctrl+C goes in through the
      // terminal, whereas the other signals are sent to the pid read from that row.
      ASSERT_TRUE(t.wait_for([&] { return t.row(6).rfind("pid ", 0) == 0; })) << label;
      t.keys("C-c");
    } else if (!c.outside.empty()) {
      ASSERT_TRUE(t.wait_for([&] { return t.row(6).rfind("pid ", 0) == 0; })) << label;
      run("kill -" + c.outside + " " + t.row(6).substr(4));
    }
    // This text also matches "-icanon", so it shows only that the modes have been written; the
    // checks below tell on from off.
    ASSERT_TRUE(t.wait_for([&] {
      std::ifstream in(out);
      std::stringstream ss;
      ss << in.rdbuf();
      return ss.str().find("icanon") != std::string::npos;
    })) << label;
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string report = ss.str();
    EXPECT_NE(report.find("status=" + std::to_string(c.status) + "\n"), std::string::npos)
        << label << ": " << report.substr(0, 20);
    EXPECT_EQ(report.find("-icanon"), std::string::npos) << label;
    // The trailing space keeps other modes that begin with -echo, such as -echonl, from matching.
    EXPECT_EQ(report.find("-echo "), std::string::npos) << label;
    // The probe's screen is gone: the terminal left the program's full-screen mode.
    EXPECT_TRUE(t.wait_for([&] { return t.row(1) != "NUVIR terminal probe"; })) << label;
    fs::remove(out);
  }
}

// While work is kept, Ctrl+C is a key and SIGTERM and SIGHUP end the waiting read, which
// hands the end to the program (to write the work) with the terminal still usable.
TEST(CursesConsole, KeepingWorkTurnsCtrlCIntoAKeyAndSignalsIntoAnEndOfTheWait) {
  for (const std::string outside : {"TERM", "HUP"}) {
    const fs::path out = fs::temp_directory_path() / ("nuvir-keep-" + std::to_string(::getpid()));
    fs::remove(out);
    const std::string script = "trap '' INT; " + quoted(NUVIR_CURSES_PROBE) +
                               " keep; echo status=$? > " + quoted(out.string());
    Terminal t(80, 25, "sh -c " + quoted(script));
    ASSERT_TRUE(t.wait_for([&] { return t.row(6).rfind("pid ", 0) == 0; })) << outside;
    t.keys("C-c");
    // Ctrl+C arrives as character code 3, and the key after it shows that the probe is still
    // running.
    EXPECT_TRUE(t.wait_for_row(5, "key 3 0 #1")) << t.row(5);
    t.keys("a");
    EXPECT_TRUE(t.wait_for_row(5, "key 97 0 #2")) << t.row(5);
    run("kill -" + outside + " " + t.row(6).substr(4));
    // The redirection creates the file before the status is written, so existence alone is not
    // enough.
    ASSERT_TRUE(t.wait_for([&] { return fs::exists(out) && fs::file_size(out) > 0; })) << outside;
    std::ifstream in(out);
    std::string status;
    std::getline(in, status);
    // The status is 100 plus the signal's number, 115 or 101, not the shell's 128 plus: the probe
    // ended by itself after its wait was broken off.
    EXPECT_EQ(status, "status=" + std::to_string(100 + (outside == "TERM" ? 15 : 1))) << outside;
    fs::remove(out);
  }
}

}  // namespace
