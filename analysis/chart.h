#pragma once
// Charts of the estimates: a measure against reference date, one series per population, one
// panel per model family. The layout turns the estimates into a drawing of plain shapes in
// pixels; the SVG and PNG writers only render that drawing, so both show the same picture.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "batch/series_style.h"

namespace zelk::chart {

// ---- What is plotted ----

enum class Measure { q5, q1, q4_1, q };

// From the option's spelling: q5, q1, q4_1, q.
std::optional<Measure> measure_named(std::string_view name);
// As a demographer writes it: q(5), q(1), 4q1, q(x).
std::string_view measure_label(Measure measure);

enum class Placement { ok, above_table, below_table };

// One age group's estimate in one family.
struct Estimate {
  int family = 0;     // 1..9
  int age_group = 0;  // 1..7, 15-19 .. 45-49
  double reference_date = 0;
  double q = 0;  // q(x), whatever the placement
  Placement placement = Placement::ok;
  double q1 = 0, q4_1 = 0, q5 = 0;  // only when placed
  // The ends of each measure's interval, where the sampling error is known and the end lies
  // in the table: [Measure] as q5, q1, q4_1, q.
  struct Bounds {
    std::optional<double> lower, upper;
  };
  Bounds interval[4];
};

struct Population {
  std::string name;  // the legend's text: title or identifiers
  double enumeration_date = 0;
  std::vector<Estimate> estimates;
};

// How values map onto a panel's height: evenly, or evenly in their logarithm (which shows
// low and high mortality alike; values of zero or less have no place on it).
enum class ScaleType { linear, log };

// From the option's spelling: linear, log.
std::optional<ScaleType> scale_named(std::string_view name);

struct Options {
  Measure measure = Measure::q5;
  ScaleType scale = ScaleType::linear;
  // One y range for every panel, so that families compare at a glance; or each panel its own.
  bool free_scales = false;
  std::vector<int> families;  // in the order given; empty: all nine
  std::string title;          // empty: "<measure> by reference date"
  // A panel per family, every population in each; or a panel per population, in the first
  // of `families` (else the first of the system).
  bool population_panels = false;
  // Each estimate's interval drawn as an error bar (where it is known), and its confidence,
  // named in the legend.
  bool intervals = false;
  double confidence = 0.95;
  // 1000: deaths per 1,000 births, drawn and labelled so (one decimal); 1: probabilities.
  double per = 1;
  // Populations that could not be estimated: named in the note under the chart.
  std::vector<std::string> not_estimated;
  // The model life tables the estimates were placed in and where they end, named in the
  // last note ("the extended set (e0 20 to 100)"); empty: not named.
  std::string life_tables;
  // The standard of a conversion by logit (logit_standard_text), named in a note; empty: the
  // conversion by level, not named.
  std::string conversion;
};

// The value of `measure` of an estimate; nothing when it lies outside its table.
std::optional<double> measure_value(const Estimate& estimate, Measure measure);
// The ends of its interval, when the value is there.
Estimate::Bounds measure_interval(const Estimate& estimate, Measure measure);
// The family that population panels show: the first asked for, else the first of the system.
int population_panel_family(const Options& options);
// The y axis's title: the measure, and "per 1,000 births" when it is so drawn.
std::string value_title(const Options& options);

// ---- Axes ----

// A scale with round ticks: every multiple of `step` from `first` to `last`; on a log scale
// the round values in `marks`, from `first` to `last`.
struct Ticks {
  double first = 0, last = 0, step = 1;
  int decimals = 0;  // enough to tell the ticks apart
  bool log = false;
  std::vector<double> marks;
  // The axis's ends, when they are not its first and last ticks (a linear axis that hugs its
  // values).
  std::optional<double> low, high;
  int count() const;
  double at(int i) const;
  double bottom() const { return low ? *low : first; }
  double top() const { return high ? *high : last; }
  // Where v lies between the bottom (0) and the top (1).
  double fraction(double v) const;
};

// Round ticks covering [low, high]: the finest step of 1, 2 or 5 times a power of ten, and
// at least `min_step` (1 for calendar years), that needs no more than `max_intervals`.
Ticks round_ticks(double low, double high, double min_step, int max_intervals);

// Log-scale ticks covering [low, high] (both above zero): 1, 2, 3 ... 9, else 1, 2 and 5,
// else 1 times powers of ten, the finest set whose neighbours stand `min_gap` pixels apart
// on an axis `length` pixels long.
Ticks log_ticks(double low, double high, double length, double min_gap);

// A tick's label: the ticks' decimals on a linear scale, a log scale's each its own.
std::string tick_label(const Ticks& ticks, int i);

// ---- The drawing ----

struct Stroke {
  Colour colour;
  double width = 1;
  std::vector<double> dash;  // on, off, ... in pixels; empty: solid
};

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  std::optional<Colour> fill;
  std::optional<Stroke> stroke;
  std::string role;        // "plot-area" for a panel's frame
  std::string family;      // a panel's
  std::string population;  // a population panel's
};

struct Polyline {
  std::vector<Point> points;
  Stroke stroke;
  // "series", "grid", "axis", "tick", "enumeration-date", "legend", "interval" (an error bar)
  std::string role;
  std::string population, family;  // for series and enumeration dates
  double value = 0;                // a tick's value, an enumeration date
};

enum class Anchor { start, middle, end };

struct Text {
  Point at;  // the baseline's start, middle or end
  std::string text;
  double size = 12;
  Anchor anchor = Anchor::start;
  bool bold = false;
  bool vertical = false;  // turned a quarter left, reading upwards
  Colour colour;
  std::string role;  // "title", "panel-title", "x-tick", "y-tick", "axis-title", "legend", "note"
  double value = 0;  // a tick label's value
  bool tick_label() const { return role == "x-tick" || role == "y-tick"; }
};

// One plotted estimate.
struct Marker {
  Point at;
  Shape shape = Shape::circle;
  double r = 4;
  Colour colour;
  bool hollow = false;
  bool estimate = true;  // false for the legend's samples
  std::string population, family, age_group;
  double date = 0, value = 0;          // unrounded
  std::optional<double> lower, upper;  // the ends of its interval, when drawn
  int decimals = 4;                    // of the value where it is written out
};

// A panel's plot area, with the scales that map estimates onto it.
struct Panel {
  std::string family;
  std::string population;  // a population panel's; empty when it holds every population
  Rect area;
  Ticks x, y;
};

using Item = std::variant<Rect, Polyline, Text, Marker>;

struct Drawing {
  double width = 0, height = 0;
  std::string title;
  std::vector<Panel> panels;
  std::vector<Item> items;               // painted in order
  int above_table = 0, below_table = 0;  // estimates left out
};

// Lays out the chart; every population gets a series in every panel.
Drawing lay_out(const std::vector<Population>& populations, const Options& options);

// The same chart in pieces that a page can flow: a drawing for each panel (on the scales of
// the whole chart, without its title), one for the legend, and the notes as text.
struct Pieces {
  std::vector<Drawing> panels;
  Drawing legend;
  std::vector<std::string> notes;
};
Pieces lay_out_pieces(const std::vector<Population>& populations, const Options& options);

// ---- Writers ----

// A standalone SVG document. Inside an HTML page `embedded` leaves out the XML declaration.
std::string write_svg(const Drawing& drawing, bool embedded = false);
// PNG bytes at `scale` pixels per drawing pixel, drawn by zelk's PNG program (cairo);
// throws std::runtime_error when it cannot be started or fails.
std::string write_png(const Drawing& drawing, double scale = 2);
// A one-page vector PDF with its fonts embedded, drawn by the same program.
std::string write_pdf(const Drawing& drawing);

// Text with every byte that is not part of well-formed UTF-8, and every control character
// but tab and line ends, replaced by U+FFFD.
std::string clean_utf8(std::string_view text);
// Text made safe for XML and HTML: markup characters escaped, control characters and bytes
// that are not UTF-8 replaced.
std::string escape_xml(std::string_view text);
// The shortest text that reads back to the same double.
std::string shortest(double value);

}  // namespace zelk::chart
