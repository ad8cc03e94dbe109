// zelk estimate on a survey's own women's file against ReadStat's own program converting the
// same file, side by side in alternating rounds on the same machine state: a DHS-like Stata
// .dta of 150,000 women in 600 clusters of 40 strata, with the variables of a real file's
// women beyond the ones zelk takes. `zelk estimate --survey dhs FILE -o out.csv` reads the
// file (through zelk's survey program), tallies its clusters and jackknifes every estimate;
// `readstat FILE out.csv` reads every variable and writes it as CSV. Goal: zelk at most 1.5
// times readstat.
//
//   survey_bench [rounds] [women]
//
// Defaults: 7 rounds, 150,000 women. Run by hand, not by CTest.
#include <fcntl.h>
#include <readstat.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Run {
  double wall_ms = -1;  // negative: the program failed
  double cpu_ms = 0;    // user + system, of the program and what it started
};

double ms(const timeval& t) {
  return t.tv_sec * 1e3 + t.tv_usec / 1e3;
}

// Starts `program` with `args` in `folder`, its output to /dev/null, and waits for it.
// The children's usage is read before and after, so that a program zelk starts is counted.
Run run(const char* program, const std::vector<std::string>& args, const fs::path& folder) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> argv = {const_cast<char*>(program)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  rusage before{}, after{};
  getrusage(RUSAGE_CHILDREN, &before);
  Run r;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int status = 0;
  const bool ok = posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ) == 0 &&
                  waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  getrusage(RUSAGE_CHILDREN, &after);
  if (!ok) return r;
  r.wall_ms = std::chrono::duration<double, std::milli>(end - start).count();
  r.cpu_ms = ms(after.ru_utime) - ms(before.ru_utime) + ms(after.ru_stime) - ms(before.ru_stime);
  return r;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

class Random {
 public:
  double uniform(double low, double high) {
    seed_ = seed_ * 6364136223846793005ull + 1442695040888963407ull;
    return low + (high - low) * static_cast<double>(seed_ >> 11) / 9007199254740992.0;
  }
  int below(int n) { return static_cast<int>(uniform(0, n)); }
  // Of a small mean, by counting uniform draws' product down.
  int poisson(double mean) {
    const double limit = std::exp(-mean);
    int k = 0;
    for (double p = uniform(0, 1); p > limit; p *= uniform(0, 1)) ++k;
    return k;
  }

 private:
  unsigned long long seed_ = 20240611;
};

// One woman's values, in the order of kVariables.
struct Woman {
  int cluster, household, line, stratum, region, urban, age, birth_cmc, interview_cmc, education,
      wealth, sons_home, daughters_home, sons_away, daughters_away, sons_dead, daughters_dead;
  long weight;
};

constexpr int kClusters = 600, kStrata = 40, kFillers = 40;

Woman woman(int index, int women, Random& random, const std::vector<long>& weights) {
  Woman w{};
  w.cluster = index * kClusters / women + 1;
  w.stratum = (w.cluster - 1) * kStrata / kClusters + 1;
  w.region = (w.stratum - 1) / 5 + 1;
  w.urban = w.stratum % 2 + 1;
  w.household = random.below(30) + 1;
  w.line = random.below(6) + 1;
  w.interview_cmc = 1418 + w.cluster % 5;
  w.age = 15 + random.below(35);
  w.birth_cmc = w.interview_cmc - 12 * w.age - random.below(12);
  w.education = random.below(4);
  w.wealth = random.below(5) + 1;
  const int born = random.poisson(std::max(0.05, (w.age - 15) * 0.19));
  const double dying = 0.04 + 0.002 * (w.age - 15) + 0.03 * (w.wealth == 1);
  for (int child = 0; child < born; ++child) {
    const bool son = random.below(2) == 0, dead = random.uniform(0, 1) < dying,
               away = !dead && w.age > 30 && random.below(3) == 0;
    int& count = dead   ? (son ? w.sons_dead : w.daughters_dead)
                 : away ? (son ? w.sons_away : w.daughters_away)
                        : (son ? w.sons_home : w.daughters_home);
    ++count;
  }
  w.weight = weights[static_cast<std::size_t>(w.cluster - 1)];
  return w;
}

struct Variable {
  const char* name;
  readstat_type_t type;
};

// The DHS names of a woman's values, as a real file stores them (bytes, ints and longs).
constexpr Variable kVariables[] = {
    {"v001", READSTAT_TYPE_INT16}, {"v002", READSTAT_TYPE_INT16}, {"v003", READSTAT_TYPE_INT8},
    {"v005", READSTAT_TYPE_INT32}, {"v008", READSTAT_TYPE_INT16}, {"v011", READSTAT_TYPE_INT16},
    {"v012", READSTAT_TYPE_INT8},  {"v013", READSTAT_TYPE_INT8},  {"v021", READSTAT_TYPE_INT16},
    {"v022", READSTAT_TYPE_INT8},  {"v023", READSTAT_TYPE_INT8},  {"v024", READSTAT_TYPE_INT8},
    {"v025", READSTAT_TYPE_INT8},  {"v106", READSTAT_TYPE_INT8},  {"v190", READSTAT_TYPE_INT8},
    {"v201", READSTAT_TYPE_INT8},  {"v202", READSTAT_TYPE_INT8},  {"v203", READSTAT_TYPE_INT8},
    {"v204", READSTAT_TYPE_INT8},  {"v205", READSTAT_TYPE_INT8},  {"v206", READSTAT_TYPE_INT8},
    {"v207", READSTAT_TYPE_INT8},
};

std::vector<double> values_of(const Woman& w) {
  const int ceb = w.sons_home + w.daughters_home + w.sons_away + w.daughters_away + w.sons_dead +
                  w.daughters_dead;
  return {double(w.cluster),       double(w.household),
          double(w.line),          double(w.weight),
          double(w.interview_cmc), double(w.birth_cmc),
          double(w.age),           double(1 + (w.age - 15) / 5),
          double(w.cluster),       double(w.stratum),
          double(w.stratum),       double(w.region),
          double(w.urban),         double(w.education),
          double(w.wealth),        double(ceb),
          double(w.sons_home),     double(w.daughters_home),
          double(w.sons_away),     double(w.daughters_away),
          double(w.sons_dead),     double(w.daughters_dead)};
}

ssize_t write_bytes(const void* data, size_t length, void* file) {
  return static_cast<ssize_t>(std::fwrite(data, 1, length, static_cast<std::FILE*>(file)));
}

void insert(readstat_writer_t* writer, readstat_variable_t* variable, readstat_type_t type,
            double value) {
  if (type == READSTAT_TYPE_INT8)
    readstat_insert_int8_value(writer, variable, static_cast<int8_t>(value));
  else if (type == READSTAT_TYPE_INT16)
    readstat_insert_int16_value(writer, variable, static_cast<int16_t>(value));
  else if (type == READSTAT_TYPE_INT32)
    readstat_insert_int32_value(writer, variable, static_cast<int32_t>(value));
  else
    readstat_insert_double_value(writer, variable, value);
}

// The women's file: the DHS variables, then fillers standing for the rest of a real file's
// (answers coded 0 to 9, some missing); value labels on the region.
bool write_women(const fs::path& path, int women) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  readstat_writer_t* writer = readstat_writer_init();
  readstat_set_data_writer(writer, write_bytes);
  readstat_label_set_t* regions = readstat_add_label_set(writer, READSTAT_TYPE_INT32, "region");
  for (int r = 1; r <= kStrata / 5; ++r)
    readstat_label_int32_value(regions, r, ("region " + std::to_string(r)).c_str());
  std::vector<readstat_variable_t*> variables;
  for (const Variable& v : kVariables) {
    variables.push_back(readstat_add_variable(writer, v.name, v.type, 0));
    if (std::string(v.name) == "v024") readstat_variable_set_label_set(variables.back(), regions);
  }
  for (int f = 0; f < kFillers; ++f) {
    char name[16];
    std::snprintf(name, sizeof name, "s%d", 101 + f);
    variables.push_back(readstat_add_variable(writer, name, READSTAT_TYPE_INT8, 0));
  }
  Random random;
  std::vector<long> weights;
  for (int c = 0; c < kClusters; ++c)
    weights.push_back(std::lround(1e6 * random.uniform(0.3, 2.5)));
  readstat_begin_writing_dta(writer, file, women);
  for (int i = 0; i < women; ++i) {
    readstat_begin_row(writer);
    const std::vector<double> values = values_of(woman(i, women, random, weights));
    std::size_t v = 0;
    for (; v < values.size(); ++v) insert(writer, variables[v], kVariables[v].type, values[v]);
    for (int f = 0; f < kFillers; ++f, ++v) {
      if (random.below(10) == 0)
        readstat_insert_missing_value(writer, variables[v]);
      else
        readstat_insert_int8_value(writer, variables[v], static_cast<int8_t>(random.below(10)));
    }
    readstat_end_row(writer);
  }
  const bool ok = readstat_end_writing(writer) == READSTAT_OK;
  readstat_writer_free(writer);
  return std::fclose(file) == 0 && ok;
}

struct Times {
  std::vector<double> wall, cpu;
  void add(const Run& r) {
    wall.push_back(r.wall_ms);
    cpu.push_back(r.cpu_ms);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
  const int women = argc > 2 ? std::atoi(argv[2]) : 150000;
  if (rounds < 1 || women < kClusters) {
    std::fprintf(stderr, "usage: survey_bench [rounds] [women, at least %d]\n", kClusters);
    return 2;
  }
  const fs::path folder = fs::temp_directory_path() / ("survey_bench_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / "women.dta", out = folder / "out.csv";
  if (!write_women(file, women)) {
    std::fprintf(stderr, "survey_bench: cannot write %s\n", file.c_str());
    return 1;
  }
  const std::vector<std::string> zelk_args = {"estimate",    "--survey", "dhs",
                                              file.string(), "-o",       out.string()};
  const std::vector<std::string> readstat_args = {file.string(), out.string()};
  // Each a new output, as readstat will not write over one.
  auto zelk = [&] {
    fs::remove(out);
    return run(ZELK_PROGRAM, zelk_args, folder);
  };
  auto readstat = [&] {
    fs::remove(out);
    return run(READSTAT_PROGRAM, readstat_args, folder);
  };
  zelk();  // warm-up, the file in the page cache
  readstat();
  Times z, r;
  std::vector<double> ratios;
  for (int round = 0; round < rounds; ++round) {
    const Run a = zelk(), b = readstat();
    if (a.wall_ms < 0 || b.wall_ms < 0) {
      std::fprintf(stderr, "survey_bench: %s failed\n", a.wall_ms < 0 ? "zelk" : "readstat");
      return 1;
    }
    z.add(a);
    r.add(b);
    ratios.push_back(a.wall_ms / b.wall_ms);
  }
  std::error_code ignored;
  const auto size = fs::file_size(file, ignored);
  fs::remove_all(folder);
  std::printf("women's file                         %d women, %d variables, %ju bytes\n", women,
              static_cast<int>(std::size(kVariables)) + kFillers,
              static_cast<std::uintmax_t>(size));
  std::printf("rounds                               %d (medians)\n", rounds);
  std::printf("zelk estimate --survey dhs           %8.1f ms wall  %8.1f ms cpu\n", median(z.wall),
              median(z.cpu));
  std::printf("readstat FILE out.csv                %8.1f ms wall  %8.1f ms cpu\n", median(r.wall),
              median(r.cpu));
  std::printf("ratio, wall                          %8.2f   (goal: at most 1.5)\n", median(ratios));
  return 0;
}
