// PNG charts through the PNG program installed with zelk: cairo and the libraries it draws
// with stay out of zelk, whose every start would otherwise pay for them.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "analysis/chart.h"
#include "analysis/chart_png.h"
#include "analysis/program_exchange.h"

namespace zelk::chart {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& what, std::string_view format = "PNG") {
  throw std::runtime_error("cannot draw the " + std::string(format) + ": " + what);
}

std::string drawn(const std::string& request, std::string_view format) {
  const fs::path program = analysis::installed_program(ZELK_PNG_PROGRAM);
  if (::access(program.c_str(), X_OK) != 0)
    fail("the program that draws it, " + program.string() + ", is missing (write SVG instead)",
         format);
  analysis::Exchange done;
  try {
    done = analysis::run_program(program, {}, request);
  } catch (const std::runtime_error& e) {
    fail(e.what(), format);
  }
  if (WIFEXITED(done.status) && WEXITSTATUS(done.status) == 0) return std::move(done.out);
  const std::string why = analysis::program_message(program, done);
  // The program's own line stands as it is; how it ended is said as a drawing's failure.
  if (!done.err.empty()) throw std::runtime_error(why);
  fail(why, format);
}

}  // namespace

std::string write_png(const Drawing& drawing, double scale) {
  return drawn(write_png_request(drawing, scale), "PNG");
}

std::string write_pdf(const Drawing& drawing) {
  return drawn(write_png_request(drawing, 1, true), "PDF");
}

}  // namespace zelk::chart
