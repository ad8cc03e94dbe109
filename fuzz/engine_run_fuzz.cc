// Fuzzes one whole engine run: the input bytes become INPUT.RES in a scratch folder that
// holds the 27 model life tables, then zelk::run reads it and writes OUTPUT.RES. Whatever the
// data set holds, the run must end in order (status 0, the stop line), leave OUTPUT.RES as
// whole CR LF lines, and write no other file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/run.h"

namespace {

namespace fs = std::filesystem;

fs::path scratch;
std::set<std::string> tables;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "engine_run_fuzz: %s\n", why.c_str());
  std::abort();
}

void remove_scratch() {
  fs::remove_all(scratch);
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/engine_run_fuzz_XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) fail("cannot make a scratch folder");
  scratch = pattern;
  std::atexit(remove_scratch);
  for (int sex = 1; sex <= 3; ++sex) {
    for (int family = 1; family <= 9; ++family) {
      std::string name = "TAB" + std::to_string(sex) + std::to_string(family);
      fs::copy_file(fs::path(FUZZ_DATA_DIR) / name, scratch / name);
      tables.insert(name);
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fs::remove(scratch / "OUTPUT.RES");
  {
    std::ofstream input(scratch / "INPUT.RES", std::ios::binary | std::ios::trunc);
    input.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!input) fail("cannot write INPUT.RES");
  }

  std::ostringstream console;
  int status = zelk::run(scratch, console);
  if (status != 0) fail("run ended with status " + std::to_string(status) + ": " + console.str());
  if (console.str().find("Stop - Program terminated.") == std::string::npos) {
    fail("no stop line on the console: " + console.str());
  }

  std::string report = read_bytes(scratch / "OUTPUT.RES");
  if (!report.empty() && (report.size() < 2 || report.compare(report.size() - 2, 2, "\r\n"))) {
    fail("OUTPUT.RES does not end with a whole CR LF line");
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(scratch)) {
    std::string name = entry.path().filename().string();
    if (name != "INPUT.RES" && name != "OUTPUT.RES" && !tables.count(name)) {
      fail("the run wrote " + name);
    }
  }
  return 0;
}
