// Fuzzes the input of zelk estimate: the bytes are one input file, read as a tidy CSV or a
// data set file as its first line says, and every population is estimated and written as
// CSV, JSON and report. Whatever the bytes hold, reading ends in populations or a FileError,
// never a crash, and each output ends where a line ends.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "batch/population.h"
#include "batch/population_estimation.h"
#include "batch/writers.h"
#include "engine/estimation.h"

namespace {

using namespace zelk::analysis;

std::unique_ptr<zelk::LoadedTables> tables;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "csv_reader_fuzz: %s\n", why.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tables = std::make_unique<zelk::LoadedTables>(FUZZ_DATA_DIR);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memfd_create("input", MFD_CLOEXEC);
  if (fd < 0) fail("no memfd");
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) fail("cannot write the input");
    done += static_cast<size_t>(n);
  }
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  std::string csv, json, report;
  try {
    const auto inputs = open_inputs({name});
    const auto csv_writer = make_writer(Format::csv);
    const auto json_writer = make_writer(Format::json);
    const auto report_writer = make_writer(Format::report);
    csv_writer->begin(csv, inputs->identifier_names());
    json_writer->begin(json, inputs->identifier_names());
    Population p;
    bool first = true;
    while (inputs->next(p)) {
      if (p.identifiers.size() != inputs->identifier_names().size())
        fail("a population without a value for each identifier");
      const PopulationResult r = estimate_population(p, *tables);
      if (r.failed && r.message.empty()) fail("a failed population without a message");
      if (r.message.find('\n') != std::string::npos && p.problem.empty())
        fail("a message over several lines");
      csv_writer->population(csv, p, r, first);
      json_writer->population(json, p, r, first);
      report_writer->population(report, p, r, first);
      first = false;
    }
    json_writer->end(json);
  } catch (const FileError&) {
  }
  close(fd);
  if (!csv.empty() && csv.back() != '\n') fail("the CSV does not end with a line end");
  if (!report.empty() && report.compare(report.size() - 2, 2, "\r\n") != 0)
    fail("the report does not end with CR LF");
  return 0;
}
