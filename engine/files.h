#pragma once
// The engine's files: found by bare name in one folder without regard to letter case, the
// report file that is cut to length 0 only when its first line is written, and the fatal
// file error that ends a run.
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
// file is cut to 0 first. A failure to open, cut or write throws FatalFileError and leaves
// the file holding what was written before the failure.
class ReportFile : public records::LineSink {
 public:
  ReportFile(const std::filesystem::path& folder, std::string_view name);
  // Closes the file without writing the kept lines.
  ~ReportFile() override;
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  void write_line(std::string_view line) override;
  // Writes the kept lines and closes the file; a failure throws FatalFileError. Once it has
  // run, or a write has failed, it does nothing.
  void close();

 private:
  static constexpr std::size_t kWriteAt = std::size_t{1} << 16;

  void write_kept();
  [[noreturn]] void fail(const char* what, int error);

  std::string name_;
  int fd_ = -1;
  bool started_ = false;    // the first line has been given
  bool prepared_ = false;   // the file has been looked at (and cut when not regular)
  bool overwrite_ = false;  // a regular file: written over from its start, cut at the end
  std::uintmax_t old_size_ = 0;
  std::uintmax_t written_ = 0;
  std::string kept_;
};

}  // namespace zelk
