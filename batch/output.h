#pragma once
// The output of a command: standard output, or a file given with -o that is written beside
// its target and moved over it only when complete, so a failed run leaves the old file as it
// was and never half a file.
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace zelk::analysis {

namespace detail {
// Reserves a staged file's blocks ahead of its bytes: fallocate, as a call of fallocate's form
// (0 or -1 with errno), which a test replaces to fail part-way as a full disk does.
extern int (*reserve_blocks)(int fd, off_t offset, off_t length);
}  // namespace detail

class Output {
 public:
  // No target: the file descriptor `fd` (standard output). Throws FileError when the staged
  // file cannot be made.
  Output(const std::optional<std::string>& target, int fd);
  // Without commit(): a staged file is removed and the target left alone.
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // The text gathered so far is written out when it has grown large; `buffer()` is where
  // writers append.
  std::string& buffer() { return buffer_; }
  void flush_if_large();
  // Adds `text` after the buffer, without copying it when it is large.
  void write(std::string_view text);
  // Writes the rest and moves a staged file over its target. Throws FileError.
  void commit();

 private:
  void write_all(std::string_view bytes);
  void reserve(std::size_t more);

  std::string buffer_;
  int fd_ = -1;
  bool own_fd_ = false;
  std::string target_;
  std::string staged_;
  // Of a staged file: the bytes written, and the size its blocks are allocated to ahead of
  // them. The file is cut to the bytes written when it is complete.
  off_t written_ = 0;
  off_t reserved_ = 0;
  bool reserve_failed_ = false;
};

}  // namespace zelk::analysis
