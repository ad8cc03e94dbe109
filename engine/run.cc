#include "engine/run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <optional>

#include "engine/dataset.h"
#include "engine/estimation.h"
#include "engine/files.h"
#include "engine/records.h"

namespace zelk {

namespace {

constexpr const char* kInputName = "INPUT.RES";
constexpr const char* kOutputName = "OUTPUT.RES";

// A missing INPUT.RES is created empty and read as an empty file.
std::optional<FileFault> open_input(const std::filesystem::path& folder, InputFile& input) {
  if (!input.open(folder, kInputName)) {
    const int fd = ::open((folder / kInputName).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) ::close(fd);
    return std::nullopt;
  }
  if (!input.is_open())
    return FileFault{std::string(kInputName) +
                     " cannot be opened: " + std::strerror(input.error())};
  return std::nullopt;
}

// Tables are read only once every check has passed, so an empty or unreadable data set, or
// one whose header fails, never asks for them.
Estimation estimate(const RunRecord& data, const DataSetReading& reading,
                    const std::filesystem::path& folder) {
  using Outcome = DataSetReading::Outcome;
  if (reading.outcome == Outcome::empty || reading.outcome == Outcome::unreadable) return {};
  FolderTables tables(folder);
  return evaluate(data, tables);
}

// The fault that ends the run: the report's own comes first, as the report was written
// before the run could end.
const FileFault* ending_fault(const std::optional<FileFault>& report, const DataSetReading& reading,
                              const Estimation& estimation) {
  if (report) return &*report;
  if (reading.file_fault) return &*reading.file_fault;
  if (estimation.fault == DataSetFault::tables) return &estimation.file_fault;
  return nullptr;
}

int fatal(std::ostream& console, const FileFault& fault) {
  console << "zelk: " << fault.message << "\r\n" << std::flush;
  return 1;
}

}  // namespace

int run(const std::filesystem::path& folder, std::ostream& console) {
  InputFile input;
  if (const auto fault = open_input(folder, input)) return fatal(console, *fault);
  ReportFile output(folder, kOutputName);
  if (output.fault()) return fatal(console, *output.fault());
  records::RecordReader reader(input.fd(), kInputName);
  RunRecord data;
  const DataSetReading reading = read_data_set(reader, data);
  const Estimation estimation = estimate(data, reading, folder);
  // What was found before a file fault stays in the report.
  write_report(output, data, reading, estimation);
  if (const FileFault* fault = ending_fault(output.close(), reading, estimation))
    return fatal(console, *fault);
  console << "Stop - Program terminated.\r\n" << std::flush;
  return 0;
}

}  // namespace zelk
