// zelk estimate against whole runs, side by side in one run on the same machine state:
//  - time: 10,000 populations of one CSV estimated to a CSV file by one `zelk estimate`
//    (and, to show where the time goes, the same with the CSV sent to /dev/null),
//    against 100 whole runs of zelk with no arguments on one data set (each a process that
//    reads INPUT.RES and nine tables and writes OUTPUT.RES). Goal: the 10,000 cost no more
//    than the 100.
//  - the extended model life tables: the same 10,000 populations placed in the extended set
//    against the 1983 set, one after the other in each round. Goal: at most 1.05 times.
//  - memory: the peak resident size of `zelk estimate` for 100,000 populations against that
//    for 1,000. Goal: within 1.2 times.
//  - with --against OLD: the same 10,000 populations estimated by another zelk (one built
//    before the sampling errors, say) in each round, and the ratio of this one to it. Goal,
//    with the sampling-error columns against the batch before them: at most 1.10.
//
//   estimate_bench [rounds] [--against OLD-ZELK] [zelk estimate options...]
//
// Defaults: 5 rounds, zelk's own choice of threads. Run by hand, not by CTest;
// bench/estimate_against builds the zelk of a commit and runs this against it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Run {
  double wall_ms = -1;  // negative: the program failed
  double cpu_ms = 0;    // user + system
  long peak_kb = 0;
};

double ms(const timeval& t) {
  return t.tv_sec * 1e3 + t.tv_usec / 1e3;
}

// Starts `program` with `args` in `folder`, standard output to /dev/null, and waits for it.
Run run(const std::vector<std::string>& args, const fs::path& folder,
        const char* program = ZELK_PROGRAM) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> argv = {const_cast<char*>(program)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  Run r;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int status = 0;
  rusage usage{};
  const bool ok = posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ) == 0 &&
                  wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) &&
                  WEXITSTATUS(status) == 0;
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!ok) return r;
  r.wall_ms = std::chrono::duration<double, std::milli>(end - start).count();
  r.cpu_ms = ms(usage.ru_utime) + ms(usage.ru_stime);
  r.peak_kb = usage.ru_maxrss;
  return r;
}

// A tidy CSV of `count` populations of data type 1, each a district of a region by sex, with
// figures that differ from one population to the next.
void write_populations(const fs::path& path, int count) {
  std::ofstream out(path, std::ios::binary);
  out << "region,district,sex,age_group,month,year,mean_age,women,ceb,surviving\n";
  static const char* const kGroups[7] = {"15-19", "20-24", "25-29", "30-34",
                                         "35-39", "40-44", "45-49"};
  static const double kParity[7] = {0.32, 1.45, 2.75, 3.95, 4.90, 5.45, 5.75};
  static const double kDeadShape[7] = {0.78, 0.88, 0.97, 1.05, 1.15, 1.26, 1.38};
  unsigned seed = 12345;
  auto uniform = [&](double low, double high) {
    seed = seed * 1103515245u + 12345u;
    return low + (high - low) * ((seed >> 8) & 0xFFFF) / 65535.0;
  };
  for (int n = 0; n < count; ++n) {
    const double dead = uniform(0.04, 0.22);
    const char* sex = n % 2 ? "female" : "male";
    for (int i = 0; i < 7; ++i) {
      const long women = static_cast<long>(uniform(800, 5000));
      const long born = static_cast<long>(women * kParity[i] * uniform(0.45, 0.55));
      const long surviving = static_cast<long>(born * (1 - dead * kDeadShape[i]));
      out << "R" << n / 200 << ",D" << n / 2 << ',' << sex << ',' << kGroups[i] << ",7,1985,"
          << (n % 3 ? "27.5" : "") << ',' << women << ',' << born << ',' << surviving << '\n';
    }
  }
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Arguments {
  int rounds = 5;
  std::string against;               // empty: no other zelk
  std::vector<std::string> options;  // for every zelk estimate
};

std::optional<Arguments> read_arguments(int argc, char** argv) {
  Arguments a;
  a.rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  for (int i = 2; i < argc; ++i) {
    if (std::string(argv[i]) == "--against" && i + 1 < argc)
      a.against = argv[++i];
    else
      a.options.emplace_back(argv[i]);
  }
  if (a.rounds < 1) return std::nullopt;
  return a;
}

// The folder of the runs: run/ as the front end leaves it for a whole run, and beside it the
// CSVs of 1,000, 10,000 and 100,000 populations.
fs::path make_folder() {
  const fs::path data = BENCH_DATA_DIR;
  const fs::path folder =
      fs::temp_directory_path() / ("estimate_bench_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "run");
  for (int sex = 1; sex <= 3; ++sex)
    for (int family = 1; family <= 9; ++family) {
      const std::string name = "TAB" + std::to_string(sex) + std::to_string(family);
      fs::copy_file(data / name, folder / "run" / name);
    }
  fs::copy_file(data / "CHILD1.DAT", folder / "run" / "INPUT.RES");
  write_populations(folder / "p10000.csv", 10000);
  write_populations(folder / "p1000.csv", 1000);
  write_populations(folder / "p100000.csv", 100000);
  return folder;
}

// One `zelk estimate` of a CSV of the folder.
struct Estimator {
  const fs::path& folder;
  const std::vector<std::string>& options;

  Run operator()(const char* input, fs::path output = {}, fs::path tables = {},
                 const char* program = ZELK_PROGRAM) const {
    if (output.empty()) {
      // A new file each time, as the whole runs' reports are: freeing the blocks of an old
      // CSV of this size would be timed too.
      output = folder / "out.csv";
      fs::remove(output);
    }
    if (tables.empty()) tables = folder / "run";
    std::vector<std::string> args = {"estimate", "--tables", tables.string(), "-o",
                                     output.string()};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back((folder / input).string());
    return run(args, folder, program);
  }
};

struct Times {
  std::vector<double> wall, cpu;
  void add(const Run& r) {
    wall.push_back(r.wall_ms);
    cpu.push_back(r.cpu_ms);
  }
  double median_wall() const { return median(wall); }
  double median_cpu() const { return median(cpu); }
};

// Each round's times, by what was run.
struct Rounds {
  Times batch, whole, unwritten, extended, old;
};

// 100 whole runs of zelk, their times added up; a negative wall time when one failed.
Run hundred_whole_runs(const fs::path& folder) {
  Run sum;
  sum.wall_ms = 0;
  for (int i = 0; i < 100; ++i) {
    const Run whole = run({}, folder / "run");
    if (whole.wall_ms < 0) return whole;
    sum.wall_ms += whole.wall_ms;
    sum.cpu_ms += whole.cpu_ms;
  }
  return sum;
}

// One round of every run side by side; false, after telling why, when one failed.
bool run_round(const Estimator& estimate, const fs::path& folder, const std::string& against,
               Rounds& rounds) {
  if (!against.empty()) {
    const Run old = estimate("p10000.csv", {}, {}, against.c_str());
    if (old.wall_ms < 0) {
      std::fprintf(stderr, "estimate_bench: zelk estimate of %s failed\n", against.c_str());
      return false;
    }
    rounds.old.add(old);
  }
  const Run batch = estimate("p10000.csv");
  const Run extended = estimate("p10000.csv", {}, BENCH_EXTENDED_DIR);
  if (extended.wall_ms < 0) {
    std::fprintf(stderr, "estimate_bench: zelk estimate with the extended set failed\n");
    return false;
  }
  rounds.extended.add(extended);
  // The same with the CSV thrown away: the estimation and formatting alone.
  rounds.unwritten.add(estimate("p10000.csv", "/dev/null"));
  const Run whole = hundred_whole_runs(folder);
  if (whole.wall_ms < 0) {
    std::fprintf(stderr, "estimate_bench: a whole run failed\n");
    return false;
  }
  if (batch.wall_ms < 0) {
    std::fprintf(stderr, "estimate_bench: zelk estimate failed\n");
    return false;
  }
  rounds.batch.add(batch);
  rounds.whole.add(whole);
  return true;
}

void print_times(const Rounds& r, int rounds, std::uintmax_t out_size, bool against) {
  const double bw = r.batch.median_wall(), ww = r.whole.median_wall();
  std::printf("rounds                               %d (medians)\n", rounds);
  std::printf(
      "10,000 populations, zelk estimate    %8.1f ms wall  %8.1f ms cpu  (%ju bytes of CSV)\n", bw,
      r.batch.median_cpu(), out_size);
  std::printf("the same, CSV to /dev/null           %8.1f ms wall  %8.1f ms cpu\n",
              r.unwritten.median_wall(), r.unwritten.median_cpu());
  std::printf("100 whole runs of zelk               %8.1f ms wall  %8.1f ms cpu\n", ww,
              r.whole.median_cpu());
  std::printf("ratio, wall                          %8.2f   (goal: at most 1)\n", bw / ww);
  std::printf("a population in the batch            %8.2f %% of a whole run (goal: at most 1 %%)\n",
              100 * (bw / 10000) / (ww / 100));
  const double ew = r.extended.median_wall();
  std::printf("10,000 populations, extended set     %8.1f ms wall  %8.1f ms cpu\n", ew,
              r.extended.median_cpu());
  std::printf("ratio, extended set to 1983 set      %8.2f   wall, %.2f cpu (goal: at most 1.05)\n",
              ew / bw, r.extended.median_cpu() / r.batch.median_cpu());
  if (against) {
    const double ow = r.old.median_wall();
    std::printf("10,000 populations, the other zelk   %8.1f ms wall  %8.1f ms cpu\n", ow,
                r.old.median_cpu());
    std::printf(
        "ratio, this zelk to the other        %8.2f   wall, %.2f cpu (goal: at most 1.10)\n",
        bw / ow, r.batch.median_cpu() / r.old.median_cpu());
  }
}

void print_memory(const Run& small, const Run& large) {
  std::printf("peak memory, 1,000 populations       %8ld KB\n", small.peak_kb);
  std::printf("peak memory, 100,000 populations     %8ld KB (%.1f s)\n", large.peak_kb,
              large.wall_ms / 1000);
  std::printf("ratio, memory                        %8.2f   (goal: at most 1.2)\n",
              static_cast<double>(large.peak_kb) / small.peak_kb);
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Arguments> arguments = read_arguments(argc, argv);
  if (!arguments) {
    std::fprintf(
        stderr, "usage: estimate_bench [rounds] [--against OLD-ZELK] [zelk estimate options...]\n");
    return 2;
  }
  const std::string& against = arguments->against;
  const fs::path folder = make_folder();
  const Estimator estimate{folder, arguments->options};

  Rounds rounds;
  run({}, folder / "run");  // warm-up
  estimate("p1000.csv");
  if (!against.empty()) estimate("p1000.csv", {}, {}, against.c_str());  // its warm-up
  for (int round = 0; round < arguments->rounds; ++round)
    if (!run_round(estimate, folder, against, rounds)) return 1;
  std::error_code ignored;
  const auto out_size = fs::file_size(folder / "out.csv", ignored);

  const Run small = estimate("p1000.csv");
  const Run large = estimate("p100000.csv");
  fs::remove_all(folder);
  if (small.wall_ms < 0 || large.wall_ms < 0) {
    std::fprintf(stderr, "estimate_bench: zelk estimate failed\n");
    return 1;
  }
  print_times(rounds, arguments->rounds, static_cast<std::uintmax_t>(out_size), !against.empty());
  print_memory(small, large);
  return 0;
}
