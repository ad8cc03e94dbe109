/*
 * Finds files by name whatever their letter case, opens them for reading, and writes a report
 * through a buffer. ReportFile gathers lines in kept_, writes them over the old content and cuts
 * the rest in close(), so a report is complete only after that call. A negative fd_ means closed
 * or failed, and the writing steps test it to stop after a fault.
 */
#include "engine/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace zelk {

namespace {

// Changes only a to z, so matching does not depend on the locale.
char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

}  // namespace

std::optional<std::filesystem::path> find_file(const std::filesystem::path& folder,
                                               std::string_view name) {
  std::error_code error;
  if (std::filesystem::exists(folder / name, error)) return folder / name;
  std::optional<std::filesystem::path> found;
  // A folder that cannot be read gives no match, and an error part way ends the search with the
  // best match so far.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string entry = it->path().filename().string();
    // Among several matches the smallest in byte order wins, so the result does not depend on the
    // order of the directory: Tab11 comes before tab11.
    if (same_ignoring_case(entry, name) && (!found || entry < found->filename().string()))
      found = it->path();
  }
  return found;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool InputFile::open(const std::filesystem::path& folder, std::string_view name) {
  // The exact spelling is tried first, which spares the look-up in the common case; any
  // failure goes the whole way of find_file.
  fd_ = ::open((folder / name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ >= 0) return true;
  const auto path = find_file(folder, name);
  if (!path) return false;
  // Reached when the file has another spelling or the first attempt failed though it exists. True
  // with a negative fd_ means found but not opened.
  fd_ = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) error_ = errno;
  return true;
}

ReportFile::ReportFile(const std::filesystem::path& folder, std::string_view name) : name_(name) {
  // With no match in any case, the file is created under the spelling given.
  const std::filesystem::path path = find_file(folder, name).value_or(folder / name);
  // No O_TRUNC: an existing report stays as it is until the first line is written.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) fail("cannot be opened or created", errno);
}

ReportFile::~ReportFile() {
  if (fd_ >= 0) ::close(fd_);
}

void ReportFile::fail(const char* what, int error) {
  if (fd_ >= 0) {
    // Old content beyond what this run wrote is not part of its report.
    // A failure here leaves the fault being reported as it is.
    if (overwrite_ && written_ < old_size_ && ::ftruncate(fd_, static_cast<off_t>(written_)) != 0) {
    }
    ::close(fd_);
    fd_ = -1;
  }
  // The error number came in by value, so the cut and close above cannot change the one reported.
  if (!fault_) fault_ = FileFault{name_ + " " + what + ": " + std::strerror(error)};
}

void ReportFile::write_line(std::string_view line) {
  if (fault_) return;
  started_ = true;
  kept_ += line;
  kept_ += "\r\n";
  if (kept_.size() >= kWriteAt) write_kept();
}

void ReportFile::write_kept() {
  if (fd_ < 0) return;
  if (!prepared_) {
    prepared_ = true;
    struct stat file;
    // Looked at once, before the first byte goes out, so old_size_ is the length before this run.
    if (::fstat(fd_, &file) == 0 && S_ISREG(file.st_mode)) {
      overwrite_ = true;
      old_size_ = static_cast<std::uintmax_t>(file.st_size);
    } else if (::ftruncate(fd_, 0) != 0) {
      return fail("cannot be written", errno);
    }
  }
  std::size_t done = 0;
  while (done < kept_.size()) {
    // A write may take only part of the bytes, so the loop goes on from done; an interrupted call
    // is repeated.
    const ssize_t n = ::write(fd_, kept_.data() + done, kept_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno and would repeat forever, so it counts as a full device.
    if (n <= 0) return fail("cannot be written", n < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(n);
    written_ += static_cast<std::size_t>(n);
  }
  kept_.clear();
}

const std::optional<FileFault>& ReportFile::close() {
  if (fd_ < 0) return fault_;
  if (started_) {
    write_kept();
    if (fd_ < 0) return fault_;
    // If 248890 bytes were written over 300000 old ones, the last 51110 are cut off here.
    if (overwrite_ && written_ < old_size_ && ::ftruncate(fd_, static_cast<off_t>(written_)) != 0)
      fail("cannot be written", errno);
    if (fd_ < 0) return fault_;
  }
  const int fd = fd_;
  // Cleared before the close, so neither fail nor the destructor closes the same descriptor again.
  fd_ = -1;
  if (::close(fd) != 0) fail("cannot be written", errno);
  return fault_;
}

}  // namespace zelk
