/*
 * Lays out charts of mortality estimates as lists of rectangles, lines, markers and texts with
 * coordinates. One entry point, lay_out(), makes a whole chart, while lay_out_pieces() makes the
 * panels, legend and notes apart; both start from frame_of(), which settles the grid, the shared
 * date axis and the value axes before anything is placed. Drawing a panel adds to a shared LeftOut
 * count, so the notes, which report it, have to follow the panels. Text widths are estimated from
 * characters, without font metrics. The functions at the end prepare numbers and text for writing
 * out.
 */
#include "analysis/chart.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "batch/columns.h"
#include "batch/text.h"
#include "engine/number_text.h"
#include "engine/vocabulary.h"

namespace zelk::chart {

namespace {

// Every measure: the option's spelling, the axis label and the chart's title.
struct MeasureNames {
  Measure measure;
  std::string_view key, label, title;
};
// names_of() falls back on the first entry, so q5 has to stay first for that fallback to hold.
constexpr MeasureNames kMeasures[] = {
    {Measure::q5, "q5", "q(5)", "Under-five mortality q(5)"},
    {Measure::q1, "q1", "q(1)", "Infant mortality q(1)"},
    {Measure::q4_1, "q4_1", "4q1", "Child mortality 4q1"},
    {Measure::q, "q", "q(x)", "q(x) of each age group of women"},
};

const MeasureNames& names_of(Measure measure) {
  for (const MeasureNames& m : kMeasures)
    if (m.measure == measure) return m;
  return kMeasures[0];
}

}  // namespace

// The spelling must match exactly: "q5" is found, "Q5" gives nullopt.
std::optional<Measure> measure_named(std::string_view name) {
  for (const MeasureNames& m : kMeasures)
    if (m.key == name) return m.measure;
  return std::nullopt;
}

std::string_view measure_label(Measure measure) {
  return names_of(measure).label;
}

// q is returned before the placement is looked at. The other measures need Placement::ok, so an
// estimate outside the model life tables has no value for them, and plotted() then leaves it out.
std::optional<double> measure_value(const Estimate& e, Measure measure) {
  if (measure == Measure::q) return e.q;
  if (e.placement != Placement::ok) return std::nullopt;
  switch (measure) {
    case Measure::q1:
      return e.q1;
    case Measure::q4_1:
      return e.q4_1;
    default:
      return e.q5;
  }
}

// The measure's enumerator is the index into e.interval, so reordering Measure means reordering
// that array with it. An estimate without a value gets bounds with neither end set.
Estimate::Bounds measure_interval(const Estimate& e, Measure measure) {
  if (!measure_value(e, measure)) return {};
  return e.interval[static_cast<int>(measure)];
}

// Shared by grid_of() and default_title(), so that the family the title names is the one the
// panels show.
int population_panel_family(const Options& options) {
  return options.families.empty() ? vocabulary::kFamilyOrder.front() : options.families.front();
}

// Any per other than 1 is labelled as per 1,000, so a new multiplier would need its own wording
// here.
std::string value_title(const Options& options) {
  return std::string(measure_label(options.measure)) +
         (options.per == 1 ? "" : " per 1,000 births");
}

// ---- Axes ----

std::optional<ScaleType> scale_named(std::string_view name) {
  if (name == "linear") return ScaleType::linear;
  if (name == "log") return ScaleType::log;
  return std::nullopt;
}

int Ticks::count() const {
  if (log) return int(marks.size());
  // Rounded, not cut, since the division can fall just short: with first 0, last 0.3 and step 0.1
  // it gives 2.9999999999999996, which must count as 3 intervals and 4 ticks.
  return int(std::lround((last - first) / step)) + 1;
}

// Where v stands on the axis, 0 at the lower end and 1 at the upper. A log axis shares out ratios,
// so 10 stands halfway between 1 and 100. A linear one measures from bottom() to top() because
// hugging_ticks() sets axis ends that lie beyond the outermost ticks.
double Ticks::fraction(double v) const {
  if (log) return std::log(v / first) / std::log(last / first);
  return (v - bottom()) / (top() - bottom());
}

double Ticks::at(int i) const {
  if (log) return marks[i];
  // From whole multiples of the step, to the places shown, so that 0.1 + 0.2 never shows.
  const double scale = std::pow(10.0, decimals);
  // With first 0.1, step 0.05 and 2 decimals, tick 1 is (2 + 1) * 0.05, which is rounded at scale
  // 100 to 15 and comes back as 0.15.
  return std::round((std::round(first / step) + i) * step * scale) / scale;
}

// Takes the first step of 1, 2 or 5 times a power of ten that is at least min_step and covers the
// range within max_intervals. For 0 to 0.13 in 5 intervals, 0.01 needs 13 and 0.02 needs 7, so
// 0.05 is taken and the axis runs from 0 to 0.15.
Ticks round_ticks(double low, double high, double min_step, int max_intervals) {
  // A range of a single value is widened to both sides, as a zero width would have no logarithm
  // below. The date 2000 with a min_step of 1 becomes 1999 to 2001.
  if (!(high > low)) {
    const double pad = min_step > 0 ? min_step : std::max(std::abs(low) * 0.05, 0.01);
    low -= pad;
    high += pad;
  }
  // Starts at the power of ten at or below the ideal step, so no round step that would fit is
  // passed over.
  double magnitude = std::pow(10.0, std::floor(std::log10((high - low) / max_intervals)));
  for (;; magnitude *= 10)
    for (const double m : {1.0, 2.0, 5.0}) {
      const double step = m * magnitude;
      if (step < min_step) continue;
      // Tolerances keep a value that lies on a tick from adding a step.
      const double first_index = std::floor(low / step + 1e-9);
      // At least one interval, so that first and last differ and fraction() does not divide by
      // zero.
      const double last_index = std::max(std::ceil(high / step - 1e-9), first_index + 1);
      if (last_index - first_index > max_intervals) continue;
      Ticks t;
      t.step = step;
      t.first = first_index * step;
      t.last = last_index * step;
      // The places that show the step's first digit: 0.05 gives 2, while steps of 1 or more give
      // 0. The small addition guards against a logarithm that comes out just below a whole number.
      t.decimals = std::max(0, int(-std::floor(std::log10(step) + 1e-9)));
      return t;
    }
}

namespace {

// The places a value needs after the point to show its first significant digit.
int places_of(double v) {
  // The value must be above zero for the logarithm: 0.02 gives 2 and 5 gives 0.
  return std::max(0, int(-std::floor(std::log10(v) + 1e-9)));
}

}  // namespace

Ticks log_ticks(double low, double high, double length, double min_gap) {
  if (!(high > low)) low /= 1.1, high *= 1.1;
  static const std::vector<double> kSets[] = {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 5}, {1}};
  // One decade to spare on both sides, so that marks beyond the range exist before the list is
  // trimmed to it.
  const int lowest = int(std::floor(std::log10(low))) - 1;
  const int highest = int(std::ceil(std::log10(high))) + 1;
  Ticks t;
  t.log = true;
  for (int every = 1;; every *= 2)  // beyond single decades: every second, fourth ... decade
    for (const std::vector<double>& set : kSets) {
      if (every > 1 && set.size() > 1) continue;
      std::vector<double> all;
      for (int e = lowest; e <= highest; ++e) {
        if (e % every != 0) continue;
        for (const double m : set) all.push_back(m * std::pow(10.0, e));
      }
      // The trimming keeps the last mark at or below low and the first at or above high, so the
      // axis encloses the range. The tolerances let a value that equals a mark end the axis there.
      std::size_t first = 0, last = all.size() - 1;
      while (first + 1 < all.size() && all[first + 1] <= low * (1 + 1e-9)) ++first;
      while (last > first + 1 && all[last - 1] >= high * (1 - 1e-9)) --last;
      t.marks.assign(all.begin() + first, all.begin() + last + 1);
      t.first = t.marks.front();
      t.last = t.marks.back();
      double closest = length;
      for (std::size_t i = 1; i < t.marks.size(); ++i)
        closest = std::min(
            closest, length * std::log(t.marks[i] / t.marks[i - 1]) / std::log(t.last / t.first));
      // The minimum gap is given up once single decades are more than 64 apart, which makes the
      // search end.
      if (closest < min_gap && !(set.size() == 1 && every > 64)) continue;
      t.decimals = 0;
      for (const double v : t.marks) t.decimals = std::max(t.decimals, places_of(v));
      return t;
    }
}

// On a log axis a mark shows its own places, so 0.05 and 0.1 stand as they are; a linear axis
// gives its labels the same number of places. A negative zero without decimals would print as "-0"
// and is shown as "0".
std::string tick_label(const Ticks& ticks, int i) {
  const double v = ticks.at(i);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", ticks.log ? places_of(v) : ticks.decimals, v);
  return std::string(buf) == "-0" ? "0" : buf;
}

// ---- Layout ----

namespace {

constexpr Colour kWhite{255, 255, 255};
constexpr Colour kFrame{68, 68, 68};
constexpr Colour kGrid{221, 221, 221};
constexpr Colour kMuted{85, 85, 85};

}  // namespace

namespace {

// The index is the population's place in the whole chart, not in its panel, so a population keeps
// one style across the panels and the legend.
SeriesStyle style_of(std::size_t i) {
  return series_style(i);
}

constexpr double kMargin = 16;
constexpr double kTitleSize = 18;
constexpr double kLabelSize = 11;
constexpr double kPanelTitleSize = 12;
constexpr double kLegendSize = 12;
// The left pad is a minimum, which frame_of() widens for long tick labels.
constexpr double kLeftPad = 60, kTopPad = 24, kBottomPad = 42, kRightPad = 16;
constexpr double kLegendLine = 20, kLegendSample = 30;
// A y tick label ends this far left of its panel; the axis title keeps this far from the
// widest label, and stands at least kTitleOffset left of the panel.
constexpr double kTickGap = 7, kTitleGap = 4, kTitleOffset = 46;
// The share of a font's size that its box reaches above and below the baseline (generous
// for the common sans fonts).
constexpr double kAscent = 0.95, kDescent = 0.25;

// Counts the bytes that do not continue a UTF-8 character, so "é", two bytes long, counts once.
std::size_t code_points(std::string_view s) {
  return std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; });
}

// A font-independent guess at the width of a text, generous enough for the common sans
// fonts, so that the layout needs no font metrics.
double text_width(std::string_view s, double size, bool bold = false) {
  return double(code_points(s)) * size * (bold ? 0.66 : 0.6);
}

// The same for a number, whose digits are wider than the average letter.
double number_width(std::string_view s, double size) {
  // At size 11, "0.05" is three digits and a point, 2.29 times the size or about 25.
  double em = 0;
  for (const char c : s) em += c == '.' ? 0.37 : c == '-' ? 0.42 : 0.64;
  return em * size;
}

// What a panel shows: one family's estimates of every population, or of one of them.
struct PanelKey {
  int family = 0;
  int population = -1;  // -1: every population
};

// The grid of panels: the Coale-Demeny families in one row and the others in the next
// when all nine are shown; otherwise rows about as many as the columns.
struct Grid {
  std::vector<std::vector<PanelKey>> rows;
};

Grid flowing(const std::vector<PanelKey>& keys) {
  Grid grid;
  const std::size_t n = keys.size();
  // Up to three panels share one row. Five give three columns, in rows of 3 and 2. The small
  // subtraction keeps a perfect square from gaining a column.
  const std::size_t columns = n <= 3 ? n : std::size_t(std::ceil(std::sqrt(double(n)) - 1e-9));
  for (std::size_t i = 0; i < n; i += columns)
    grid.rows.emplace_back(keys.begin() + i, keys.begin() + std::min(n, i + columns));
  return grid;
}

// Population panels take precedence over a list of families; there the list just supplies the one
// family shown. With neither, the families are laid out in rows by system.
Grid grid_of(const std::vector<Population>& pops, const Options& options) {
  std::vector<PanelKey> keys;
  if (options.population_panels) {
    const int family = population_panel_family(options);
    for (std::size_t i = 0; i < pops.size(); ++i) keys.push_back({family, int(i)});
    // With no population there is still a frame to say so under.
    if (keys.empty()) keys.push_back({family});
    return flowing(keys);
  }
  if (!options.families.empty()) {
    for (const int family : options.families) keys.push_back({family});
    return flowing(keys);
  }
  Grid grid;
  for (std::size_t i = 0; i < vocabulary::kFamilyOrder.size(); ++i) {
    const int family = vocabulary::kFamilyOrder[i];
    // A row starts where the system differs from that of the family before, so kFamilyOrder has to
    // keep the families of a system together.
    if (i == 0 || vocabulary::family(vocabulary::kFamilyOrder[i - 1]).system !=
                      vocabulary::family(family).system)
      grid.rows.emplace_back();
    grid.rows.back().push_back({family});
  }
  return grid;
}

std::string panel_title(int family) {
  const vocabulary::Family& f = vocabulary::family(family);
  return std::string(f.heading) + " (" + std::string(vocabulary::system_names(f.system).name) + ")";
}

// Turns data values into drawing coordinates. The y fraction is taken off the bottom edge because
// the drawing's y grows downwards. It holds a reference, so the panel must outlive it.
struct Scale {
  const Panel& panel;
  double x(double v) const { return panel.area.x + panel.x.fraction(v) * panel.area.width; }
  double y(double v) const {
    return panel.area.y + panel.area.height - panel.y.fraction(v) * panel.area.height;
  }
};

Rect rect(double x, double y, double width, double height, std::optional<Colour> fill) {
  Rect r;
  r.x = x, r.y = y, r.width = width, r.height = height;
  r.fill = fill;
  return r;
}

Polyline line(Point a, Point b, Stroke stroke, std::string role) {
  Polyline l;
  l.points = {a, b};
  l.stroke = std::move(stroke);
  l.role = std::move(role);
  return l;
}

Text text(Point at, std::string s, double size, Anchor anchor, std::string role) {
  Text t;
  t.at = at;
  t.text = std::move(s);
  t.size = size;
  t.anchor = anchor;
  t.role = std::move(role);
  return t;
}

// What a panel shows of an estimate: its reference date and value, when the measure has one
// and the scale can place it. The y ranges are made from these, so whatever is drawn for an
// estimate fits its panel.
std::optional<Point> plotted(const Estimate& e, const Options& options) {
  const std::optional<double> v = measure_value(e, options.measure);
  // The log test rejects zero, which has no logarithm, and is made before the value is multiplied
  // by per.
  if (!v || (options.scale == ScaleType::log && !(*v > 0))) return std::nullopt;
  return Point{e.reference_date, *v * options.per};
}

// The ends of an estimate's interval on the panel's scale; an end the scale cannot place is
// none.
Estimate::Bounds plotted_interval(const Estimate& e, const Options& options) {
  Estimate::Bounds bounds = measure_interval(e, options.measure);
  for (std::optional<double>* end : {&bounds.lower, &bounds.upper}) {
    if (*end && options.scale == ScaleType::log && !(**end > 0)) end->reset();
    if (*end) **end *= options.per;
  }
  return bounds;
}

struct Range {
  // An untouched range runs from plus to minus infinity, so the first add() sets both ends and
  // empty() holds until then. Since high is made from low, low must be declared first.
  double low = std::numeric_limits<double>::infinity(), high = -low;
  void add(double v) { low = std::min(low, v), high = std::max(high, v); }
  bool empty() const { return !(low <= high); }
};

// What all panels of a chart share, and each panel's y scale.
struct Frame {
  Grid grid;
  bool single = false;
  double plot_w = 0, plot_h = 0, r = 0;
  double left_pad = kLeftPad, title_offset = kTitleOffset;
  Ticks x;
  std::vector<PanelKey> shown;  // the grid's panels, row by row
  std::vector<Ticks> y;         // each one's
  // With the least left pad, a small panel's cell is 60 + 240 + 16 = 316 wide and 24 + 170 + 42 =
  // 236 high.
  double cell_w() const { return left_pad + plot_w + kRightPad; }
  double cell_h() const { return kTopPad + plot_h + kBottomPad; }
};

// The dates and values a panel shows.
struct Extent {
  Range x, y;
};

// The enumeration date counts towards x even for a population without a drawable estimate, as its
// line is drawn regardless. Such a population leaves y empty, which is what nothing_drawn() tests.
Extent extent_of(const std::vector<Population>& pops, PanelKey key, const Options& options) {
  Extent extent;
  const std::size_t first = key.population < 0 ? 0 : std::size_t(key.population);
  const std::size_t end = key.population < 0 ? pops.size() : first + 1;
  for (std::size_t i = first; i < end; ++i) {
    extent.x.add(pops[i].enumeration_date);
    for (const Estimate& e : pops[i].estimates) {
      if (e.family != key.family) continue;
      const std::optional<Point> at = plotted(e, options);
      if (!at) continue;
      extent.x.add(at->x);
      extent.y.add(at->y);
      // Interval ends widen the y range just when they are to be drawn, so that the bars stay
      // inside the panel.
      if (!options.intervals) continue;
      const Estimate::Bounds bounds = plotted_interval(e, options);
      for (const std::optional<double>& end : {bounds.lower, bounds.upper})
        if (end) extent.y.add(*end);
    }
  }
  return extent;
}

// Round ticks within [low, high], which are the axis's ends: the coarsest step that leaves
// at least three of them.
Ticks hugging_ticks(double low, double high, int max_intervals) {
  // Allows one interval more per round until three ticks lie inside. For 0.031 to 0.058 and 5
  // intervals the step is 0.01, with 0.04 and 0.05 alone inside; with 6 it is 0.005, which gives
  // 0.035 to 0.055, five ticks. The axis itself still runs from 0.031 to 0.058.
  for (int n = max_intervals;; ++n) {
    Ticks t = round_ticks(low, high, 0, n);
    t.first = std::ceil(low / t.step - 1e-9) * t.step;
    t.last = std::max(t.first, std::floor(high / t.step + 1e-9) * t.step);
    t.decimals = std::max(0, int(-std::floor(std::log10(t.step) + 1e-9)));
    // The limit on n ends the search for a range in which three ticks are not found; from 5
    // intervals it stops once n passes 28.
    if (t.count() >= 3 || n > 4 * max_intervals + 8) {
      t.low = low, t.high = high;
      return t;
    }
  }
}

// Gives a panel without values a default range, so that it still has an axis to draw.
Ticks y_ticks(Range range, const Options& options, double plot_h) {
  if (options.scale == ScaleType::log) {
    if (range.empty()) range = {0.01, 0.1};
    // A little room, so that no marker sits on the frame.
    const double pad = std::max(1.02, std::pow(range.high / range.low, 0.04));
    return log_ticks(range.low / pad, range.high * pad, plot_h, 20);
  }
  if (range.empty()) range = {0, 0.1};
  // This padding is 4% of the range, and the low end is held at zero or above. It is zero for a
  // single value, which therefore goes to round_ticks(), where the range is widened.
  const double pad = (range.high - range.low) * 0.04;
  // A panel of its own scale shows its own values' range, not that rounded out to ticks,
  // which panels of much the same values would share.
  if (options.free_scales && pad > 0)
    return hugging_ticks(std::max(0.0, range.low - pad), range.high + pad, int(plot_h / 34));
  // As many round ticks as the labels leave room for.
  return round_ticks(std::max(0.0, range.low - pad), range.high + pad, 0, int(plot_h / 34));
}

// The order matters: the extents need the grid, the ticks need the extents of all panels, and the
// left pad needs the finished tick labels.
Frame frame_of(const std::vector<Population>& pops, const Options& options) {
  Frame f;
  f.grid = grid_of(pops, options);
  f.single = f.grid.rows.size() == 1 && f.grid.rows[0].size() == 1;
  f.plot_w = f.single ? 640 : 240, f.plot_h = f.single ? 400 : 170;
  f.r = f.single ? 4.5 : 3.5;
  for (const auto& row : f.grid.rows) f.shown.insert(f.shown.end(), row.begin(), row.end());

  Range x, all;
  std::vector<Extent> extents;
  for (const PanelKey& key : f.shown) {
    const Extent& e = extents.emplace_back(extent_of(pops, key, options));
    if (!e.x.empty()) x.add(e.x.low), x.add(e.x.high);
    if (!e.y.empty()) all.add(e.y.low), all.add(e.y.high);
  }
  // Without any date the axis falls back on 2000, which round_ticks() widens to 1999 to 2001.
  if (x.empty()) x = {2000, 2000};
  const double x_pad = (x.high - x.low) * 0.03;
  // The minimum step of 1 keeps the date ticks on whole years. About 48 of width per interval
  // allows 13 of them in a single panel and 5 in a small one.
  f.x = round_ticks(x.low - x_pad, x.high + x_pad, 1, int(f.plot_w / 48));
  for (const Extent& extent : extents)
    f.y.push_back(y_ticks(options.free_scales ? extent.y : all, options, f.plot_h));

  // Room for the widest y tick label and, beside it, the axis title.
  double widest = 0;
  for (const Ticks& ticks : f.y)
    for (int i = 0; i < ticks.count(); ++i)
      widest = std::max(widest, number_width(tick_label(ticks, i), kLabelSize));
  // A label such as "0.0005" is about 39 wide, which puts the title 7 + 39.3 + 4 + 2.75, about 53,
  // left of the panel and widens the pad to about 65.5. With "0.05" both minimums hold, 46 and 60.
  f.title_offset = std::max(kTitleOffset, kTickGap + widest + kTitleGap + kDescent * kLabelSize);
  f.left_pad = std::max(kLeftPad, f.title_offset + kAscent * kLabelSize + 2);
  return f;
}

// The order of the items is the order of drawing: the white ground, then the grid and ticks, and
// the frame after them so that grid lines do not cut across it. Ticks and their labels carry the
// data value beside their coordinates.
void draw_axes(Drawing& d, const Panel& p, const std::string& title, const std::string& y_axis,
               double title_offset) {
  const Scale s{p};
  const Rect& a = p.area;
  d.items.push_back(rect(a.x, a.y, a.width, a.height, kWhite));
  for (int i = 0; i < p.x.count(); ++i) {
    const double v = p.x.at(i), x = s.x(v);
    d.items.push_back(line({x, a.y}, {x, a.y + a.height}, {kGrid, 1, {}}, "grid"));
    Polyline tick = line({x, a.y + a.height}, {x, a.y + a.height + 4}, {kFrame, 1, {}}, "x-tick");
    tick.value = v;
    d.items.push_back(tick);
    Text label =
        text({x, a.y + a.height + 16}, tick_label(p.x, i), kLabelSize, Anchor::middle, "x-tick");
    label.value = v;
    d.items.push_back(label);
  }
  for (int i = 0; i < p.y.count(); ++i) {
    const double v = p.y.at(i), y = s.y(v);
    d.items.push_back(line({a.x, y}, {a.x + a.width, y}, {kGrid, 1, {}}, "grid"));
    Polyline tick = line({a.x - 4, y}, {a.x, y}, {kFrame, 1, {}}, "y-tick");
    tick.value = v;
    d.items.push_back(tick);
    Text label =
        text({a.x - kTickGap, y + 4}, tick_label(p.y, i), kLabelSize, Anchor::end, "y-tick");
    label.value = v;
    d.items.push_back(label);
  }
  Rect frame = rect(a.x, a.y, a.width, a.height, std::nullopt);
  frame.stroke = Stroke{kFrame, 1, {}};
  frame.role = "plot-area";
  frame.family = p.family;
  frame.population = p.population;
  d.items.push_back(frame);
  Text heading = text({a.x, a.y - 7}, title, kPanelTitleSize, Anchor::start, "panel-title");
  heading.bold = true;
  d.items.push_back(heading);
  d.items.push_back(text({a.x + a.width / 2, a.y + a.height + 34}, "Reference date", kLabelSize,
                         Anchor::middle, "axis-title"));
  Text y_title = text({a.x - title_offset, a.y + a.height / 2}, y_axis, kLabelSize, Anchor::middle,
                      "axis-title");
  y_title.vertical = true;
  d.items.push_back(y_title);
}

// Estimates the chart leaves out.
struct LeftOut {
  int above_table = 0, below_table = 0, not_positive = 0;
};

// The populations a panel shows, by their place in the chart (which gives their style).
std::vector<std::size_t> panel_populations(PanelKey key, std::size_t count) {
  if (key.population >= 0) return {std::size_t(key.population)};
  std::vector<std::size_t> all(count);
  for (std::size_t i = 0; i < count; ++i) all[i] = i;
  return all;
}

// Called before the series are drawn, so these dotted lines lie beneath them. The dates fall
// inside the panel because extent_of() counts them in.
void draw_enumeration_dates(Drawing& d, const Panel& p, const std::vector<Population>& pops,
                            const std::vector<std::size_t>& shown) {
  const Scale s{p};
  const Rect& a = p.area;
  for (const std::size_t i : shown) {
    const SeriesStyle style = style_of(i);
    Polyline mark =
        line({s.x(pops[i].enumeration_date), a.y}, {s.x(pops[i].enumeration_date), a.y + a.height},
             {style.colour, 1, {1.5, 3}}, "enumeration-date");
    mark.population = pops[i].name;
    mark.family = p.family;
    mark.value = pops[i].enumeration_date;
    d.items.push_back(mark);
  }
}

// The conditional selects one of the counters itself, not a copy, and the ++ outside raises it. An
// estimate placed neither above nor below the table is counted as not positive.
void count_left_out(LeftOut& left_out, const Estimate& e) {
  (e.placement == Placement::above_table   ? left_out.above_table
   : e.placement == Placement::below_table ? left_out.below_table
                                           : left_out.not_positive)++;
}

// One population's series in one panel: its line, its markers, kept to be drawn over every
// line, and their intervals.
struct SeriesPen {
  Drawing& d;
  LeftOut& left_out;
  std::vector<Marker>& markers;
  const Panel& p;
  const Scale s;
  const Options& options;
  double r;
  const Population& pop;
  const SeriesStyle style;
};

// at is the place in the drawing and value the data behind it, already multiplied by per. Hence
// the decimals: 4 for a plain probability such as 0.0523, 1 for the same per 1,000, 52.3.
Marker marker_of(const SeriesPen& pen, const Point& at, const Point& value, int g) {
  Marker m;
  m.at = at;
  m.shape = pen.style.shape;
  m.r = pen.r;
  m.colour = pen.style.colour;
  m.hollow = g == 1;
  m.population = pen.pop.name;
  m.family = pen.p.family;
  m.age_group = analysis::age_group_label(g);
  m.date = value.x;
  m.value = value.y;
  m.decimals = pen.options.per == 1 ? 4 : 1;
  return m;
}

// The bar runs from end to end; an end outside the table (or, on a log scale, not above zero)
// leaves its half out.
void draw_interval(const SeriesPen& pen, Marker& m, const Estimate& e) {
  const Estimate::Bounds bounds = plotted_interval(e, pen.options);
  if (!bounds.lower && !bounds.upper) return;
  m.lower = bounds.lower;
  m.upper = bounds.upper;
  // A missing end is replaced by the marker's own height, so the bar stops at the marker on that
  // side.
  const double low = bounds.lower ? pen.s.y(*bounds.lower) : m.at.y;
  const double high = bounds.upper ? pen.s.y(*bounds.upper) : m.at.y;
  Polyline bar = line({m.at.x, low}, {m.at.x, high}, {pen.style.colour, 1.1, {}}, "interval");
  bar.population = pen.pop.name;
  bar.family = pen.p.family;
  pen.d.items.push_back(bar);
}

void draw_population_series(const SeriesPen& pen, int family) {
  // Indexed by age group from 1 to 7, with slot 0 unused. A group with no estimate stays null, and
  // if a group came twice the later estimate would be the one drawn.
  std::vector<const Estimate*> by_group(8, nullptr);
  for (const Estimate& e : pen.pop.estimates)
    if (e.family == family && e.age_group >= 1 && e.age_group <= 7) by_group[e.age_group] = &e;
  Polyline run;
  // Clears the points but keeps the stroke and names for the next run. With group 4 missing,
  // groups 2 and 3 make one line and 5 to 7 another; a single point gets a marker and no line.
  auto end_run = [&] {
    if (run.points.size() >= 2) pen.d.items.push_back(run);
    run.points.clear();
  };
  run.stroke = {pen.style.colour, 1.6, pen.style.dash};
  run.role = "series";
  run.population = pen.pop.name;
  run.family = pen.p.family;
  for (int g = 1; g <= 7; ++g) {
    const Estimate* e = by_group[g];
    const std::optional<Point> value = e ? plotted(*e, pen.options) : std::nullopt;
    if (!value) {
      // Counts an estimate that exists but cannot be placed. A group without an estimate breaks
      // the line too but is not reported as left out.
      if (e) count_left_out(pen.left_out, *e);
      end_run();
      continue;
    }
    const Point at{pen.s.x(value->x), pen.s.y(value->y)};
    // The youngest women's estimate is known to be biased: shown, not joined.
    if (g > 1) run.points.push_back(at);
    Marker m = marker_of(pen, at, *value, g);
    if (pen.options.intervals) draw_interval(pen, m, *e);
    pen.markers.push_back(m);
  }
  end_run();
}

void draw_series(Drawing& d, LeftOut& left_out, const Panel& p, PanelKey key,
                 const std::vector<Population>& pops, const Options& options, double r) {
  const std::vector<std::size_t> shown = panel_populations(key, pops.size());
  draw_enumeration_dates(d, p, pops, shown);
  std::vector<Marker> markers;
  for (const std::size_t i : shown)
    draw_population_series({d, left_out, markers, p, Scale{p}, options, r, pops[i], style_of(i)},
                           key.family);
  // Appended after the lines and intervals of all the panel's populations, so that no line covers
  // a marker.
  for (Marker& m : markers) d.items.push_back(std::move(m));
}

// A panel whose cell's top left corner is (left, top).
Panel place_panel(const Frame& f, std::size_t index, const std::vector<Population>& pops,
                  double left, double top) {
  const PanelKey key = f.shown[index];
  Panel p;
  p.family = analysis::family_name(key.family);
  if (key.population >= 0) p.population = pops[std::size_t(key.population)].name;
  p.area = rect(left + f.left_pad, top + kTopPad, f.plot_w, f.plot_h, std::nullopt);
  p.x = f.x;
  p.y = f.y[index];
  return p;
}

// A heading cut to `room` pixels, an ellipsis at its end: a population's name can be longer
// than its small panel is wide (the legend and the panel's data hold it whole).
std::string fitted(const std::string& heading, double room) {
  constexpr std::string_view kEllipsis = "\u2026";
  if (text_width(heading, kPanelTitleSize, true) <= room) return heading;
  std::string cut = heading;
  // Measured with the ellipsis included. If even that alone is too wide, the loop ends on an empty
  // text and the ellipsis is returned by itself.
  while (!cut.empty() && text_width(cut + std::string(kEllipsis), kPanelTitleSize, true) > room) {
    // A whole character at a time.
    while (!cut.empty() && (cut.back() & 0xC0) == 0x80) cut.pop_back();
    if (!cut.empty()) cut.pop_back();
  }
  return cut + std::string(kEllipsis);
}

// The panel `index` of the grid, its cell's top left corner at (left, top).
void draw_panel(Drawing& d, LeftOut& left_out, const Frame& f, std::size_t index, double left,
                double top, const std::vector<Population>& pops, const Options& options) {
  const Panel p = place_panel(f, index, pops, left, top);
  d.panels.push_back(p);
  // The heading starts at the plot's left edge and may run on over the right pad, hence the added
  // width. A panel without a population name is headed by its family.
  const std::string title = p.population.empty() ? panel_title(f.shown[index].family)
                                                 : fitted(p.population, f.plot_w + kRightPad);
  draw_axes(d, p, title, value_title(options), f.title_offset);
  draw_series(d, left_out, p, f.shown[index], pops, options, f.r);
}

struct LegendEntry {
  std::string text;
  std::optional<SeriesStyle> series;
  bool hollow = false, enumeration = false, interval = false;
};

std::string interval_entry(double confidence) {
  char text[64];
  // The %g drops trailing zeros: 0.95 gives "95%" and 0.997 gives "99.7%".
  std::snprintf(text, sizeof text, "%g%% interval, sampling error only", 100 * confidence);
  return text;
}

std::vector<LegendEntry> legend_entries(const std::vector<Population>& pops,
                                        const Options& options) {
  std::vector<LegendEntry> entries;
  for (std::size_t i = 0; i < pops.size(); ++i) entries.push_back({pops[i].name, style_of(i)});
  entries.push_back({"age group 15-19 (hollow, not joined)", std::nullopt, true, false});
  entries.push_back({"enumeration date", std::nullopt, false, true});
  if (options.intervals)
    entries.push_back({interval_entry(options.confidence), std::nullopt, false, false, true});
  return entries;
}

// An error bar with its marker, as the estimates' are drawn.
void draw_interval_sample(Drawing& d, Point mid, double r) {
  d.items.push_back(line({mid.x, mid.y - 8}, {mid.x, mid.y + 8}, {kMuted, 1.1, {}}, "legend"));
  Marker m;
  m.at = mid;
  m.r = r;
  m.colour = kMuted;
  m.estimate = false;
  d.items.push_back(m);
}

// Fills its columns from top to bottom and returns the y below the last row, where the caller goes
// on. The drawing's width must be set beforehand, as it decides how many columns fit.
double draw_legend(Drawing& d, const std::vector<Population>& pops, const Options& options,
                   double top, double r) {
  const std::vector<LegendEntry> entries = legend_entries(pops, options);
  double widest = 0;
  for (const LegendEntry& e : entries) widest = std::max(widest, text_width(e.text, kLegendSize));
  const double column = kLegendSample + 10 + widest + 24;
  const double room = d.width - 2 * kMargin;
  // At least one column, even where the widest entry is wider than the room.
  const std::size_t columns = std::max<std::size_t>(1, std::size_t(room / column));
  const std::size_t rows = (entries.size() + columns - 1) / columns;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const LegendEntry& e = entries[k];
    // With 7 entries in 3 columns there are 3 rows, and entry 4 falls in column 1, row 1, both
    // counted from 0.
    const double x = kMargin + double(k / rows) * column;
    const double y = top + double(k % rows) * kLegendLine + kLegendLine * 0.7;
    const double mid = y - 4;
    if (e.series) {
      d.items.push_back(line({x, mid}, {x + kLegendSample, mid},
                             {e.series->colour, 1.6, e.series->dash}, "legend"));
      Marker m;
      m.at = {x + kLegendSample / 2, mid};
      m.shape = e.series->shape;
      m.r = r;
      m.colour = e.series->colour;
      // Tells this sample apart from the markers that stand for an estimate.
      m.estimate = false;
      d.items.push_back(m);
    } else if (e.interval) {
      draw_interval_sample(d, {x + kLegendSample / 2, mid}, r);
    } else if (e.hollow) {
      Marker m;
      m.at = {x + kLegendSample / 2, mid};
      m.r = r;
      m.colour = kMuted;
      m.hollow = true;
      m.estimate = false;
      d.items.push_back(m);
    } else {
      d.items.push_back(line({x + kLegendSample / 2, mid - 7}, {x + kLegendSample / 2, mid + 7},
                             {kMuted, 1, {1.5, 3}}, "legend"));
    }
    d.items.push_back(
        text({x + kLegendSample + 10, y}, e.text, kLegendSize, Anchor::start, "legend"));
  }
  return top + double(rows) * kLegendLine;
}

std::string count_text(int n) {
  return std::to_string(n) + (n == 1 ? " estimate" : " estimates");
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// The estimated populations of which the chart draws nothing: every estimate outside the
// model life tables (or, on a log scale, of zero) in every family shown.
std::vector<std::string> nothing_drawn(const std::vector<Population>& pops, const Frame& f,
                                       const Options& options) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < pops.size(); ++i) {
    bool drawn = false;
    for (const PanelKey& key : f.shown)
      if (key.population < 0 || std::size_t(key.population) == i)
        drawn = drawn || !extent_of(pops, {key.family, int(i)}, options).y.empty();
    if (!drawn) names.push_back(pops[i].name);
  }
  return names;
}

// Expects left_out to be complete, so it is called after the last panel. The counts are sums over
// the panels drawn: a family that is not shown adds nothing to them.
std::vector<std::string> notes_of(const std::vector<Population>& pops, const LeftOut& left_out,
                                  const Frame& f, const Options& options) {
  const int outside = left_out.above_table + left_out.below_table;
  std::string note;
  if (pops.empty())
    note = "No estimated population to show.";
  else if (outside > 0)
    note = "Not shown: " + count_text(outside) + " outside the model life tables (" +
           std::to_string(left_out.above_table) + " above the highest mortality of the table, " +
           std::to_string(left_out.below_table) + " below the lowest).";
  std::vector<std::string> notes;
  if (!note.empty()) notes.push_back(note);
  if (left_out.not_positive > 0)
    notes.push_back("Not shown on the log scale: " + count_text(left_out.not_positive) +
                    " of zero.");
  if (!options.not_estimated.empty())
    notes.push_back((options.not_estimated.size() == 1 ? "Not estimated (failed its checks): "
                                                       : "Not estimated (failed their checks): ") +
                    joined(options.not_estimated) + ".");
  if (const std::vector<std::string> none = nothing_drawn(pops, f, options); !none.empty())
    notes.push_back("Nothing drawn of " + joined(none) +
                    (none.size() == 1 ? ": none of its" : ": none of their") +
                    " estimates lies within the model life tables.");
  // How the estimates were made, last: the set of model life tables they were placed in.
  if (!options.life_tables.empty())
    notes.push_back("Model life tables: " + options.life_tables + ".");
  if (!options.conversion.empty())
    notes.push_back("q(1), 4q1 and q(5) by the logit shift from " + options.conversion + ".");
  return notes;
}

// Population panels are all of one family, which the title names.
std::string default_title(const Options& options) {
  std::string title = std::string(names_of(options.measure).title) + " by reference date";
  if (options.population_panels) title += ", " + panel_title(population_panel_family(options));
  return title;
}

}  // namespace

// Works from top to bottom, as the height depends on the legend's rows and the number of notes,
// which are known last.
Drawing lay_out(const std::vector<Population>& pops, const Options& options) {
  Drawing d;
  const Frame f = frame_of(pops, options);
  std::size_t columns = 0;
  for (const auto& row : f.grid.rows) columns = std::max(columns, row.size());

  d.width = 2 * kMargin + double(columns) * f.cell_w();
  d.title = options.title.empty() ? default_title(options) : options.title;
  // Widened for the title before the legend is laid out, so that the legend can use the extra
  // room.
  d.width = std::max(d.width, 2 * kMargin + text_width(d.title, kTitleSize, true));
  // The background has to be the first item, both to lie beneath the rest and because the last
  // step replaces items[0] with the full size.
  d.items.push_back(rect(0, 0, 0, 0, kWhite));  // sized below
  Text title = text({kMargin, kMargin + kTitleSize}, d.title, kTitleSize, Anchor::start, "title");
  title.bold = true;
  d.items.push_back(title);

  LeftOut left_out;
  const double grid_top = kMargin + kTitleSize + 14;
  std::size_t index = 0;
  // index runs row by row, the order in which frame_of() filled shown and y, so a panel gets its
  // own key and axis.
  for (std::size_t row = 0; row < f.grid.rows.size(); ++row)
    for (std::size_t col = 0; col < f.grid.rows[row].size(); ++col)
      draw_panel(d, left_out, f, index++, kMargin + double(col) * f.cell_w(),
                 grid_top + double(row) * f.cell_h(), pops, options);
  d.above_table = left_out.above_table;
  d.below_table = left_out.below_table;

  double bottom = grid_top + double(f.grid.rows.size()) * f.cell_h();
  bottom = draw_legend(d, pops, options, bottom + 4, f.r);
  for (const std::string& line : notes_of(pops, left_out, f, options)) {
    d.items.push_back(
        text({kMargin, bottom + kLegendSize + 6}, line, kLegendSize, Anchor::start, "note"));
    // A long note widens the drawing after the legend has been placed, so the legend keeps its
    // columns.
    d.width = std::max(d.width, 2 * kMargin + text_width(line, kLegendSize));
    bottom += kLegendSize + 8;
  }
  d.height = bottom + kMargin;
  std::get<Rect>(d.items[0]) = rect(0, 0, d.width, d.height, kWhite);
  return d;
}

// The panels come from one Frame, so they match in size and share the date axis wherever the
// caller puts them.
Pieces lay_out_pieces(const std::vector<Population>& pops, const Options& options) {
  Pieces pieces;
  const Frame f = frame_of(pops, options);
  constexpr double kEdge = 4;  // around each piece
  // One count for all the pieces. As it belongs to no single panel, its totals are stored on the
  // legend.
  LeftOut left_out;
  for (std::size_t index = 0; index < f.shown.size(); ++index) {
    Drawing d;
    const PanelKey key = f.shown[index];
    d.title = key.population < 0 ? panel_title(key.family) : pops[std::size_t(key.population)].name;
    d.width = f.cell_w() + 2 * kEdge;
    d.height = f.cell_h() + 2 * kEdge;
    d.items.push_back(rect(0, 0, d.width, d.height, kWhite));
    draw_panel(d, left_out, f, index, kEdge, kEdge, pops, options);
    pieces.panels.push_back(std::move(d));
  }
  Drawing& legend = pieces.legend;
  legend.title = "Legend";
  legend.width = f.cell_w() + 2 * kEdge;
  for (const Population& p : pops)
    legend.width = std::max(
        legend.width, 2 * kMargin + kLegendSample + 10 + text_width(p.name, kLegendSize) + 24);
  legend.items.push_back(rect(0, 0, 0, 0, kWhite));  // sized below
  legend.height = draw_legend(legend, pops, options, kEdge, f.r) + kEdge;
  std::get<Rect>(legend.items[0]) = rect(0, 0, legend.width, legend.height, kWhite);
  legend.above_table = left_out.above_table;
  legend.below_table = left_out.below_table;
  pieces.notes = notes_of(pops, left_out, f, options);
  return pieces;
}

// ---- Text ----

std::string shortest(double value) {
  char buf[32];
  return std::string(buf, write_double(buf, buf + sizeof buf, value));
}

std::string escape_xml(std::string_view s) {
  // Cleaned first, because escaping alone would let through control characters that XML does not
  // allow. The loop can then go byte by byte, as no byte of a multi-byte character equals one of
  // the escaped ones.
  const std::string clean = clean_utf8(s);
  std::string out;
  out.reserve(clean.size());
  for (const char c : clean) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      // Both kinds of quote are escaped, so the result can stand in an attribute as well as
      // between tags.
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Returns valid UTF-8 for any input. A bad byte becomes U+FFFD and the scan moves on by that one
// byte, so what follows it is still read: the bytes "a", C3, "(" give "a", the replacement and
// "(".
std::string clean_utf8(std::string_view s) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F)
        out += kReplacement;
      else
        out += char(c);
      ++i;
      continue;
    }
    // A well-formed sequence of 2 to 4 bytes: no overlong form, no surrogate.
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    bool ok = length > 0 && c <= 0xF4 && i + length <= s.size();
    // The mask keeps the lead byte's payload: 1F for two bytes, 0F for three and 07 for four. For
    // "é", C3 gives 3, and A9 then makes it E9.
    std::uint32_t cp = ok ? c & (0xFFu >> (length + 1)) : 0;
    for (std::size_t k = 1; ok && k < length; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      ok = (cc & 0xC0) == 0x80;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // The shortest form is required, so E0 80 AF, which decodes to 2F, is refused. FFFE and FFFF
    // are refused as well, being no XML characters.
    ok = ok && !(length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) &&
         !(length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) && cp != 0xFFFE && cp != 0xFFFF;
    if (ok) {
      out.append(s.substr(i, length));
      i += length;
    } else {
      out += kReplacement;
      ++i;
    }
  }
  return out;
}

}  // namespace zelk::chart
