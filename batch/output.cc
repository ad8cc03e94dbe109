#include "batch/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "batch/population.h"

namespace zelk::analysis {

namespace {

constexpr std::size_t kWriteAt = std::size_t{1} << 17;

// The staged file of the run, removed when a signal ends the program (Ctrl+C, a closed
// terminal, a kill), so that an interrupted run leaves nothing beside the target.
char staged_path[4096];
volatile sig_atomic_t staged_set = 0;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void remove_staged(int signal) {
  if (staged_set) ::unlink(staged_path);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void watch(const std::string& path) {
  if (path.size() >= sizeof staged_path) return;
  std::memcpy(staged_path, path.c_str(), path.size() + 1);
  staged_set = 1;
  for (int s : kEndingSignals) {
    struct sigaction action {};
    action.sa_handler = remove_staged;
    sigemptyset(&action.sa_mask);
    struct sigaction old {};
    // A signal that the caller ignores stays ignored.
    if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
}

void unwatch() {
  staged_set = 0;
}

int reserve_with_fallocate(int fd, off_t offset, off_t length) {
#ifdef __linux__
  return ::fallocate(fd, 0, offset, length);
#else
  (void)fd, (void)offset, (void)length;
  errno = EOPNOTSUPP;
  return -1;
#endif
}

}  // namespace

namespace detail {
int (*reserve_blocks)(int fd, off_t offset, off_t length) = reserve_with_fallocate;
}  // namespace detail

Output::Output(const std::optional<std::string>& target, int fd) {
  if (!target) {
    fd_ = fd;
    return;
  }
  target_ = *target;
  struct stat info;
  if (::stat(target_.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    if (S_ISDIR(info.st_mode)) throw FileError(target_ + ": is a folder");
    // A device or a pipe cannot be replaced: written to as it is.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) throw FileError(target_ + ": cannot be opened: " + std::strerror(errno));
    own_fd_ = true;
    return;
  }
  const std::filesystem::path path(target_);
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  staged_ = (folder / ("." + path.filename().string() + ".zelk-XXXXXX")).string();
  fd_ = ::mkstemp(staged_.data());
  if (fd_ < 0) {
    const int error = errno;
    staged_.clear();
    throw FileError(target_ + ": cannot be written: " + std::strerror(error));
  }
  own_fd_ = true;
  watch(staged_);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  (void)::fchmod(fd_, 0666 & ~mask);
}

Output::~Output() {
  if (own_fd_ && fd_ >= 0) ::close(fd_);
  if (!staged_.empty()) {
    ::unlink(staged_.c_str());
    unwatch();
  }
}

void Output::reserve(std::size_t more) {
  const auto end = written_ + static_cast<off_t>(more);
  if (staged_.empty() || end <= reserved_) return;
  // Blocks allocated a step ahead cost the file system less than ones found page by page as
  // the text arrives (a fifth of the writing's time for an estimate's CSV). Only a help: a
  // file system without it, or too little room, is left to the writes to report.
  const off_t step = std::clamp<off_t>(written_, off_t{1} << 20, off_t{64} << 20);
  if (detail::reserve_blocks(fd_, written_, end + step - written_) == 0) {
    reserved_ = end + step;
    return;
  }
  reserve_failed_ = true;
}

void Output::write_all(std::string_view bytes) {
  if (!reserve_failed_) reserve(bytes.size());
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string where = target_.empty() ? "standard output" : target_;
      throw FileError(where + ": cannot be written: " + std::strerror(n < 0 ? errno : ENOSPC));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    written_ += n;
  }
}

void Output::flush_if_large() {
  if (buffer_.size() < kWriteAt) return;
  write_all(buffer_);
  buffer_.clear();
}

void Output::write(std::string_view text) {
  if (buffer_.size() + text.size() < kWriteAt) {
    buffer_ += text;
    return;
  }
  write_all(buffer_);
  buffer_.clear();
  write_all(text);
}

void Output::commit() {
  write_all(buffer_);
  buffer_.clear();
  if (staged_.empty()) return;
  // Always: a reservation that failed part-way may have made the file longer than its bytes,
  // with nothing to show for it here.
  if (::ftruncate(fd_, written_) != 0)
    throw FileError(target_ + ": cannot be written: " + std::strerror(errno));
  // No fsync: the move keeps a failed or interrupted run from touching the old file; what
  // a crash of the machine leaves is the file system's affair, as for any other program.
  if (::close(fd_) != 0) {
    fd_ = -1;
    throw FileError(target_ + ": cannot be written: " + std::strerror(errno));
  }
  fd_ = -1;
  if (::rename(staged_.c_str(), target_.c_str()) != 0)
    throw FileError(target_ + ": cannot be replaced: " + std::strerror(errno));
  staged_.clear();
  unwatch();
}

}  // namespace zelk::analysis
