// Fuzzes the reading of a survey's women's file: the bytes are one .dta or .sav file, read
// through ReadStat as zelk's survey program reads it for a DHS survey, and also the table
// that program hands to zelk through the pipe. Whatever the bytes hold, reading ends in a
// table or a FileError (a ColumnNameError among them), never a crash; a table read goes through the
// pipe unchanged; and its tally gives populations, each estimated and jackknifed.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "batch/population_estimation.h"
#include "batch/survey.h"
#include "batch/survey_file.h"
#include "engine/estimation.h"

namespace {

using namespace zelk::analysis;

std::unique_ptr<zelk::LoadedTables> tables;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "survey_reader_fuzz: %s\n", why.c_str());
  std::abort();
}

// The checks of the pipe: what one end writes, the other reads back as it was.
void check_round_trip(const WomenTable& table) {
  const std::string bytes = women_table_bytes(table);
  WomenTable back;
  try {
    back = women_table_of_bytes(bytes);
  } catch (const FileError& e) {
    fail(std::string("a table written for the pipe is refused: ") + e.what());
  }
  if (women_table_bytes(back) != bytes) fail("a table changes through the pipe");
}

// The populations of a table, each estimated as zelk estimate does, its errors jackknifed.
void tally_and_estimate(const WomenTable& table, const SurveyOptions& options) {
  try {
    SurveyTally tally = tally_survey("w.dta", table, options);
    for (SurveyPopulation& s : tally.populations) {
      if (!s.clusters) fail("a population without its cluster table");
      if (s.problem.empty() && s.clusters->clusters.size() < 2)
        fail("a population to jackknife with fewer than two clusters");
      const Population p = survey_population(std::move(s), "w.dta", "w.dta");
      const PopulationResult r = estimate_population(p, *tables);
      if (r.failed && r.message.empty()) fail("a failed population without a message");
    }
  } catch (const FileError&) {  // a ColumnNameError too
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tables = std::make_unique<zelk::LoadedTables>(FUZZ_DATA_DIR);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const SurveyOptions options;  // DHS, its variables by their own names
  const int fd = memfd_create("input", MFD_CLOEXEC);
  if (fd < 0) fail("no memfd");
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) fail("cannot write the input");
    done += static_cast<size_t>(n);
  }
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  try {
    const WomenTable table = read_women_file(name, options);
    for (const WomenColumn& c : table.columns)
      if (c.numbers.size() != table.rows || (c.text && c.texts.size() != table.rows))
        fail("a column of another length than the table");
    check_round_trip(table);
    tally_and_estimate(table, options);
  } catch (const FileError&) {  // a ColumnNameError too
  }
  close(fd);

  // The same bytes as the survey program's table.
  try {
    const WomenTable table =
        women_table_of_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
    check_round_trip(table);
    tally_and_estimate(table, options);
  } catch (const FileError&) {
  }
  return 0;
}
