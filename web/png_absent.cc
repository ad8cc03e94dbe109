// A page in the browser starts no programs, so it has none to draw a PNG or a PDF with.
#include <stdexcept>
#include <string>

#include "analysis/chart.h"

namespace zelk::chart {

std::string write_png(const Drawing&, double) {
  throw std::runtime_error("cannot draw the PNG: not drawn here; write SVG");
}

std::string write_pdf(const Drawing&) {
  throw std::runtime_error("cannot draw the PDF: not drawn here; write SVG");
}

}  // namespace zelk::chart
