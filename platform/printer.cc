/*
 * Folds text at the line width in send and hands the result to write_raw, which for a file printer
 * opens the file on first use and appends until the whole text is written.
 */
#include "platform/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/drives.h"
#include "platform/failure.h"

namespace platform {

void Printer::send(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 40 + 2);
  for (char c : bytes) {
    if (c == '\r' || c == '\n') {
      column_ = 0;
    } else if (static_cast<unsigned char>(c) >= 32) {
      // The break waits for another printable character: at width 10, ten characters followed by
      // CR LF get no extra break.
      if (width_ > 0 && column_ >= width_) {
        out += "\r\n";
        column_ = 0;
      }
      ++column_;
    }
    out.push_back(c);
  }
  write_raw(out);
}

FilePrinter::~FilePrinter() {
  if (fd_ >= 0) ::close(fd_);
}

void FilePrinter::write_raw(std::string_view bytes) {
  auto fail = [&](int error) {
    // O_CREAT makes a missing file, so ENOENT is reported as a missing path.
    const int number = error == ENOENT ? failure::kPathNotFound : failure_from_errno(error);
    throw Failure(number, "printer " + path_.string() + ": " + std::strerror(error));
  };
  if (fd_ < 0) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd_ < 0) fail(errno);
  }
  // A write may take fewer bytes than asked, so the rest is offered again.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace platform
