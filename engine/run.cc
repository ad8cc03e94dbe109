#include "engine/run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "engine/checks.h"
#include "engine/dataset.h"
#include "engine/estimation.h"
#include "engine/files.h"
#include "engine/records.h"

namespace zelk {

namespace {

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

// Steps 2 to 10 of a run; every return leads to the stop.
void read_check_estimate(const std::filesystem::path& folder, records::RecordReader& in,
                         records::LineSink& out) {
  RunRecord data;
  DataSetReading reading;
  try {
    read_data_set(in, data, reading);
  } catch (const FatalFileError&) {
    // The data type error stands before the records that the failed read skipped.
    if (reading.outcome == DataSetReading::Outcome::header_fault &&
        (data.data_type < 1 || data.data_type > 5))
      write_data_type_error(out, data.data_type);
    throw;
  }
  Estimation estimation;
  if (reading.outcome != DataSetReading::Outcome::empty &&
      reading.outcome != DataSetReading::Outcome::unreadable) {
    FolderTables tables(folder);
    try {
      estimation = evaluate(data, tables);
    } catch (const FatalFileError&) {
      // Tables are read only once every check has passed: the input report stands before
      // the fault, as it was written before the estimation began.
      write_input_report(out, data);
      throw;
    }
  }
  write_report(out, data, reading, estimation);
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
