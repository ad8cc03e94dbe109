#pragma once
// PNG drawing for the programs that link cairo: the PNG program beside zelk, and tests.
// zelk itself leaves cairo out (a run would pay for starting it) and hands a drawing to that
// program as the text below.
#include <string>
#include <string_view>

#include "analysis/chart.h"

namespace zelk::chart {

// PNG bytes at `scale` pixels per drawing pixel, drawn in this process by cairo; throws
// std::runtime_error when cairo fails.
std::string cairo_png(const Drawing& drawing, double scale);
// A one-page vector PDF of the drawing, a drawing pixel to a CSS pixel (3/4 point), its
// fonts embedded; throws std::runtime_error when cairo fails.
std::string cairo_pdf(const Drawing& drawing);

// A drawing as text, carrying what the PNG shows (no roles, no SVG-only data) with every
// number exact, and read back. read_png_request throws std::runtime_error on text it
// cannot read.
struct PngRequest {
  Drawing drawing;
  double scale = 2;
  bool pdf = false;  // a PDF instead, which has no use for the scale
};
std::string write_png_request(const Drawing& drawing, double scale, bool pdf = false);
PngRequest read_png_request(std::string_view text);

}  // namespace zelk::chart
