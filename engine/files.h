#pragma once
// The engine's files: found by bare name in one folder without regard to letter case, and the
// report file that is cut to length 0 only when its first line is written.
//
// Failures: an input file that cannot be opened is told by InputFile::is_open() and error();
// the report file keeps its first FileFault (records.h), which close() gives.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/records.h"

namespace zelk {

// The entry of `folder` whose name equals `name` ignoring the case of a to z; the exact
// spelling wins when several match. Nothing when there is none.
std::optional<std::filesystem::path> find_file(const std::filesystem::path& folder,
                                               std::string_view name);

// A file open for reading, closed when it goes. open() finds `name` in `folder` as find_file
// does and gives false when there is no such file; is_open() then tells whether a file that
// exists could be opened, and error() why not.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool open(const std::filesystem::path& folder, std::string_view name);
  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  int error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
};

// The file OUTPUT.RES, opened without change (created empty when missing); every line is
// ended by CR LF. Lines are kept and written in one go when the file is closed (or when many
// have gathered): a run that writes no line leaves the file as it was. In a regular file the
// new lines overwrite the old content from its start and whatever is left of that beyond
// them is cut off at the close, which gives the bytes of cutting the file to length 0 first
// without the flush that file systems do when a file cut to 0 is closed; any other kind of
// file is cut to 0 first. A failure to open, cut or write is kept as the file's fault: later
// lines are dropped, and the file holds what was written before the failure.
class ReportFile : public records::LineSink {
 public:
  ReportFile(const std::filesystem::path& folder, std::string_view name);
  // Closes the file without writing the kept lines.
  ~ReportFile() override;
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  void write_line(std::string_view line) override;
  // The first failure so far, if any.
  const std::optional<FileFault>& fault() const { return fault_; }
  // Writes the kept lines and closes the file; gives the first failure of the file, from its
  // opening to its close. Once it has run, or a write has failed, it writes nothing more.
  const std::optional<FileFault>& close();

 private:
  static constexpr std::size_t kWriteAt = std::size_t{1} << 16;

  void write_kept();
  void fail(const char* what, int error);

  std::string name_;
  int fd_ = -1;
  bool started_ = false;    // the first line has been given
  bool prepared_ = false;   // the file has been looked at (and cut when not regular)
  bool overwrite_ = false;  // a regular file: written over from its start, cut at the end
  std::uintmax_t old_size_ = 0;
  std::uintmax_t written_ = 0;
  std::string kept_;
  std::optional<FileFault> fault_;
};

}  // namespace zelk
