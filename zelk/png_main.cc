// zelk's PNG program: a drawing (as zelk writes it) on standard input, its PNG (or PDF) on
// standard output. Only zelk starts it; a failure is one line on standard error and status 1.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "analysis/chart_png.h"

namespace {

bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += std::size_t(n);
  }
  return true;
}

}  // namespace

int main() {
  try {
    std::string request;
    char buffer[1 << 16];
    for (;;) {
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0)
        throw std::runtime_error(std::string("cannot read the drawing: ") + std::strerror(errno));
      if (n == 0) break;
      request.append(buffer, std::size_t(n));
    }
    const zelk::chart::PngRequest r = zelk::chart::read_png_request(request);
    const std::string bytes =
        r.pdf ? zelk::chart::cairo_pdf(r.drawing) : zelk::chart::cairo_png(r.drawing, r.scale);
    if (!write_all(STDOUT_FILENO, bytes))
      throw std::runtime_error(
          std::string(r.pdf ? "cannot write the PDF: " : "cannot write the PNG: ") +
          std::strerror(errno));
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
