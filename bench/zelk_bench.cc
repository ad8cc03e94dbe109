// Times one whole zelk run (the real program, started in a folder prepared as the front end
// leaves it) against the start of a trivial process and, when given, against another zelk
// (one built from an earlier commit: bench/zelk_against builds it), interleaved in the same
// run so that all see the same machine state. Each ratio is the median of the ratios of runs
// made one after the other. Goals: a zelk run costs less than twice a trivial start, and no
// more than 1.05 times the zelk it is measured against, whose report must be the same bytes.
//
//   zelk_bench [repetitions] [data set] [program] [baseline program]
//
// Defaults: 1000 repetitions, data/CHILD1.DAT, the zelk of this build, no baseline. Another
// program (for example a zelk linked differently) can stand in for zelk to see where the time
// goes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Starts program in folder with standard output on /dev/null and waits for it; returns the
// wall-clock time in microseconds, or a negative value when it did not exit with status 0.
double timed_run(const char* program, const fs::path& folder) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  char* argv[] = {const_cast<char*>(program), nullptr};

  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int status = 0;
  bool ok = posix_spawn(&pid, program, &actions, nullptr, argv, environ) == 0 &&
            waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!ok) return -1;
  return std::chrono::duration<double, std::micro>(end - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median of a[i] / b[i].
double median_ratio(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < a.size(); ++i) ratios.push_back(a[i] / b[i]);
  return median(ratios);
}

std::string report_of(const char* program, const fs::path& folder) {
  fs::remove(folder / "OUTPUT.RES");
  if (timed_run(program, folder) < 0) return {};
  std::ifstream in(folder / "OUTPUT.RES", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder as the front end leaves it for a run: the tables and the data set as INPUT.RES.
fs::path make_folder(const fs::path& data, const fs::path& data_set) {
  fs::path folder = fs::temp_directory_path() / ("zelk_bench_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (int sex = 1; sex <= 3; ++sex) {
    for (int family = 1; family <= 9; ++family) {
      std::string name = "TAB" + std::to_string(sex) + std::to_string(family);
      fs::copy_file(data / name, folder / name);
    }
  }
  fs::copy_file(data_set, folder / "INPUT.RES");
  return folder;
}

// The times of every program's runs, one run of each after the other; empty, after telling
// which, when a run failed.
std::vector<std::vector<double>> interleaved_times(const std::vector<const char*>& programs,
                                                   const fs::path& folder, int repetitions) {
  std::vector<std::vector<double>> times(programs.size());
  for (int warm_up = 0; warm_up < 20; ++warm_up)
    for (const char* p : programs) timed_run(p, folder);
  for (int i = 0; i < repetitions; ++i) {
    for (std::size_t p = 0; p < programs.size(); ++p) {
      const double t = timed_run(programs[p], folder);
      if (t < 0) {
        std::fprintf(stderr, "zelk_bench: a run failed (%s)\n", programs[p]);
        return {};
      }
      times[p].push_back(t);
    }
  }
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  int repetitions = argc > 1 ? std::atoi(argv[1]) : 1000;
  fs::path data = BENCH_DATA_DIR;
  fs::path data_set = argc > 2 ? fs::path(argv[2]) : data / "CHILD1.DAT";
  // Started in the bench's folder: a program named from here is made absolute.
  const std::string program_path = fs::absolute(argc > 3 ? argv[3] : ZELK_PROGRAM).string();
  const std::string baseline_path = argc > 4 ? fs::absolute(argv[4]).string() : "";
  const char* program = program_path.c_str();
  const char* baseline = argc > 4 ? baseline_path.c_str() : nullptr;
  if (repetitions < 1 || argc > 5) {
    std::fprintf(stderr,
                 "usage: zelk_bench [repetitions] [data set] [program] [baseline program]\n");
    return 2;
  }

  const fs::path folder = make_folder(data, data_set);
  const std::string report = report_of(program, folder);
  const bool same_report = !baseline || report_of(baseline, folder) == report;

  const char* trivial = "/bin/true";
  std::vector<const char*> programs = {program, trivial};
  if (baseline) programs.push_back(baseline);
  const std::vector<std::vector<double>> times = interleaved_times(programs, folder, repetitions);
  fs::remove_all(folder);
  if (times.empty()) return 1;

  std::printf("data set          %s (report %zu bytes)\n", data_set.c_str(), report.size());
  std::printf("repetitions       %d, interleaved\n", repetitions);
  std::printf("program           %s\n", program);
  std::printf("zelk run          median %8.1f us\n", median(times[0]));
  std::printf("%-17s median %8.1f us\n", trivial, median(times[1]));
  if (baseline) {
    std::printf("baseline          %s\n", baseline);
    std::printf("baseline run      median %8.1f us\n", median(times[2]));
  }
  std::printf("ratio to true     %8.3f   (goal: below 2)\n", median_ratio(times[0], times[1]));
  if (baseline) {
    std::printf("ratio to baseline %8.3f   (goal: at most 1.05)\n",
                median_ratio(times[0], times[2]));
    std::printf("reports           %s\n", same_report ? "the same bytes" : "DIFFERENT");
  }
  return same_report ? 0 : 1;
}
