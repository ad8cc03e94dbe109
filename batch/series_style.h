#pragma once
// How a population's series is drawn, in a chart of zelk's and in R's plot(): colours that
// colour-blind readers tell apart, and marker shapes and dashes that carry the series in
// black and white.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::chart {

struct Colour {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Colour&) const = default;
};

struct Point {
  double x = 0, y = 0;
};

enum class Shape { circle, square, triangle_up, diamond, triangle_down, hexagon };

// The outline of a marker centred on (0, 0) whose bounding box is 2r wide and high; a
// circle has no corners and gives nothing.
std::vector<Point> shape_outline(Shape shape, double r);

// How the series of the i-th population (from 0) is drawn: colours that colour-blind readers
// tell apart, and shapes and dashes that carry the series in black and white.
struct SeriesStyle {
  Colour colour;
  Shape shape = Shape::circle;
  std::vector<double> dash;  // empty: solid
};
SeriesStyle series_style(std::size_t i);

// Every shape, and its name ("circle", "triangle_up", ...).
inline constexpr Shape kShapes[] = {Shape::circle,  Shape::square,        Shape::triangle_up,
                                    Shape::diamond, Shape::triangle_down, Shape::hexagon};
std::string_view shape_name(Shape shape);
// "#0072B2"
std::string colour_text(Colour colour);

}  // namespace zelk::chart
