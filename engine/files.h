#pragma once
// The engine's files: found by bare name in one folder without regard to letter case, the
// report file that is cut to length 0 only when its first line is written, and the fatal
// file error that ends a run.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/records.h"

namespace zelk {

// Ends the run at once: its message goes to the console, the exit status is non-zero.
class FatalFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The entry of `folder` whose name equals `name` ignoring the case of a to z; the exact
// spelling wins when several match. Nothing when there is none.
std::optional<std::filesystem::path> find_file(const std::filesystem::path& folder,
                                               std::string_view name);

// A file open for reading, closed when it goes. open() finds `name` in `folder` as find_file
// does and gives false when there is no such file; is_open() then tells whether a file that
// exists could be opened.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool open(const std::filesystem::path& folder, std::string_view name);
  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// The file OUTPUT.RES, opened without change (created empty when missing). The first line
// written cuts it to length 0; every line is ended by CR LF. A failure to open, cut or
// write throws FatalFileError.
class ReportFile : public records::LineSink {
 public:
  ReportFile(const std::filesystem::path& folder, std::string_view name);
  ~ReportFile() override;
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  void write_line(std::string_view line) override;
  // Closes the file; a failure throws FatalFileError.
  void close();

 private:
  [[noreturn]] void fail(const char* what, int error) const;

  std::string name_;
  int fd_ = -1;
  bool cut_ = false;
};

}  // namespace zelk
