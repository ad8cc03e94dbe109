// Times one whole zelk run (the real program, started in a folder prepared as the front end
// leaves it) against the start of a trivial process, interleaved in the same run so that both
// see the same machine state. Goal: a zelk run costs less than twice a trivial start.
//
//   zelk_bench [repetitions] [data set] [program]
//
// Defaults: 1000 repetitions, data/CHILD1.DAT, the zelk of this build. Another program (for
// example a zelk linked differently) can stand in for zelk to see where the time goes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

}  // namespace

int main(int argc, char** argv) {
  int repetitions = argc > 1 ? std::atoi(argv[1]) : 1000;
  fs::path data = BENCH_DATA_DIR;
  fs::path data_set = argc > 2 ? fs::path(argv[2]) : data / "CHILD1.DAT";
  const char* program = argc > 3 ? argv[3] : ZELK_PROGRAM;
  if (repetitions < 1) {
    std::fprintf(stderr, "usage: zelk_bench [repetitions] [data set] [program]\n");
    return 2;
  }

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

  const char* trivial = "/bin/true";
  std::vector<double> zelk_times, trivial_times;
  for (int warm_up = 0; warm_up < 20; ++warm_up) {
    timed_run(program, folder);
    timed_run(trivial, folder);
  }
  for (int i = 0; i < repetitions; ++i) {
    double z = timed_run(program, folder);
    double t = timed_run(trivial, folder);
    if (z < 0 || t < 0) {
      std::fprintf(stderr, "zelk_bench: a run failed (%s)\n", z < 0 ? program : trivial);
      fs::remove_all(folder);
      return 1;
    }
    zelk_times.push_back(z);
    trivial_times.push_back(t);
  }
  std::error_code no_report;
  std::uintmax_t report_size = fs::file_size(folder / "OUTPUT.RES", no_report);
  if (no_report) report_size = 0;
  fs::remove_all(folder);

  double zelk_median = median(zelk_times);
  double trivial_median = median(trivial_times);
  double ratio = zelk_median / trivial_median;
  std::printf("data set          %s (report %ju bytes)\n", data_set.c_str(), report_size);
  std::printf("repetitions       %d, interleaved\n", repetitions);
  std::printf("program           %s\n", program);
  std::printf("zelk run          median %8.1f us\n", zelk_median);
  std::printf("%-17s median %8.1f us\n", trivial, trivial_median);
  std::printf("ratio             %8.2f   (goal: below 2)\n", ratio);
  return 0;
}
