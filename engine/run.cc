#include "engine/run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "engine/checks.h"
#include "engine/convert.h"
#include "engine/dataset.h"
#include "engine/estimate.h"
#include "engine/files.h"
#include "engine/lifetable.h"
#include "engine/records.h"
#include "engine/report.h"
#include "engine/summary.h"

namespace zelk {

namespace {

using records::ReadOutcome;

constexpr const char* kInputName = "INPUT.RES";
constexpr const char* kOutputName = "OUTPUT.RES";

// A missing INPUT.RES is created empty and read as an empty file.
void open_input(const std::filesystem::path& folder, InputFile& input) {
  if (!input.open(folder, kInputName)) {
    const int fd = ::open((folder / kInputName).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) ::close(fd);
    return;
  }
  if (!input.is_open())
    throw FatalFileError(std::string(kInputName) +
                         " cannot be opened: " + std::strerror(input.error()));
}

// The estimation: checks of the averages and the mean age, estimates of all nine families,
// their placement in the model life tables, and the report.
void estimation_step(const std::filesystem::path& folder, RunRecord& run, const Averages& averages,
                     records::LineSink& out) {
  ReportInput report;
  report.mean_age_default = run.mean_age == 0;
  if (report.mean_age_default) run.mean_age = 27.0;

  const std::vector<int> failing = failing_age_groups(averages);
  if (!failing.empty()) {
    write_averages_error(out, failing);
    return;
  }
  if (!mean_age_in_range(run.mean_age)) {
    write_mean_age_error(out);
    return;
  }

  Estimates& e = report.estimates;
  estimate(averages, run.mean_age, e);
  set_reference_dates(run.month, run.year, e);
  LifeTable table;
  for (int f = 1; f <= kFamilies; ++f) {
    load_life_table(folder, run.sex, f, table);
    place_family(f, table, e);
  }
  round_for_report(e);

  report.title = run.title;
  report.sex = run.sex;
  report.month = run.month;
  report.year = run.year;
  report.mean_age = run.mean_age;
  report.averages = averages;
  write_estimation_report(out, report);
}

// Steps 2 to 10 of a run; every return leads to the stop.
void read_check_estimate(const std::filesystem::path& folder, records::RecordReader& in,
                         records::LineSink& out) {
  RunRecord run;
  switch (read_title(in, run)) {
    case ReadOutcome::end_of_file:
      return;
    case ReadOutcome::read_error:
      write_procedure_failed(out);
      return;
    case ReadOutcome::ok:
      break;
  }
  if (read_header(in, run) != ReadOutcome::ok) {
    write_procedure_failed(out);
    return;
  }
  if (run.data_type < 1 || run.data_type > 5) {
    write_data_type_error(out, run.data_type);
    if (skip_data_records(in) != ReadOutcome::ok) write_procedure_failed(out);
    return;
  }
  if (run.month < 1 || run.month > 12) {
    write_month_error(out, run.month);
    return;
  }
  if (run.sex < 1 || run.sex > 3) {
    write_sex_error(out, run.sex);
    return;
  }
  if (read_data_records(in, run) != ReadOutcome::ok) {
    write_procedure_failed(out);
    return;
  }
  if (run.data_type <= 3 && !women_valid(run.women)) {
    write_women_error(out, run.women);
    return;
  }
  const Averages averages = convert(run.data_type, run.first_row, run.second_row, run.women);
  write_input_report(out, run);
  estimation_step(folder, run, averages, out);
}

}  // namespace

int run(const std::filesystem::path& folder, std::ostream& console) {
  try {
    InputFile input;
    open_input(folder, input);
    ReportFile output(folder, kOutputName);
    records::RecordReader reader(input.fd(), kInputName);
    try {
      read_check_estimate(folder, reader, output);
    } catch (const FatalFileError&) {
      // A table file fault: what the run wrote before it stays in the report. Should that
      // fail too, its message is the one shown, as the report was written first.
      output.close();
      throw;
    }
    output.close();
  } catch (const FatalFileError& error) {
    console << "zelk: " << error.what() << "\r\n" << std::flush;
    return 1;
  }
  console << "Stop - Program terminated.\r\n" << std::flush;
  return 0;
}

}  // namespace zelk
