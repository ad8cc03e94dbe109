/*
 * Gives the series of a population its colour, marker shape and dashes from its index alone, and
 * turns shapes and colours into the names, text and outlines that drawing needs. The three lists
 * repeat independently: with 7 colours, 6 shapes and 4 dashes, a combination comes back after 84
 * series.
 */
#include "batch/series_style.h"

#include <array>
#include <cstdio>
#include <iterator>

namespace zelk::chart {

namespace {

// Colours that colour-blind readers tell apart; shapes and dashes carry the series in black
// and white.
constexpr std::array<Colour, 7> kPalette = {{{0, 0, 0},
                                             {0, 114, 178},
                                             {213, 94, 0},
                                             {0, 158, 115},
                                             {204, 121, 167},
                                             {230, 159, 0},
                                             {86, 180, 233}}};
const std::array<std::vector<double>, 4> kDashes = {{{}, {7, 3}, {2, 2.5}, {9, 3, 2, 3}}};

}  // namespace

// Series 7 has the first colour again, but the second shape (7 % 6 = 1) and the last dashes (7 % 4
// = 3).
SeriesStyle series_style(std::size_t i) {
  return {kPalette[i % kPalette.size()], kShapes[i % std::size(kShapes)],
          kDashes[i % kDashes.size()]};
}

std::string_view shape_name(Shape shape) {
  // In the order of the Shape enum, whose value is the index.
  static constexpr std::string_view names[] = {"circle",  "square",        "triangle_up",
                                               "diamond", "triangle_down", "hexagon"};
  return names[static_cast<std::size_t>(shape)];
}

std::string colour_text(Colour colour) {
  // Seven characters and the closing null.
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02X%02X%02X", colour.r, colour.g, colour.b);
  return hex;
}

// y grows downwards: triangle_up has its tip at -r.
std::vector<Point> shape_outline(Shape shape, double r) {
  switch (shape) {
    case Shape::square:
      return {{-r, -r}, {r, -r}, {r, r}, {-r, r}};
    case Shape::triangle_up:
      return {{0, -r}, {r, r}, {-r, r}};
    case Shape::triangle_down:
      return {{-r, -r}, {r, -r}, {0, r}};
    case Shape::diamond:
      return {{0, -r}, {r, 0}, {0, r}, {-r, 0}};
    case Shape::hexagon: {
      const double h = r * 0.5;
      return {{-h, -r}, {h, -r}, {r, 0}, {h, r}, {-h, r}, {-r, 0}};
    }
    default:
      return {};
  }
}

}  // namespace zelk::chart
