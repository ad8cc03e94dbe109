#include "analysis/chart.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "analysis/columns.h"
#include "analysis/text.h"
#include "engine/vocabulary.h"

namespace zelk::chart {

namespace {

// Every measure: the option's spelling, the axis label and the chart's title.
struct MeasureNames {
  Measure measure;
  std::string_view key, label, title;
};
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

std::optional<Measure> measure_named(std::string_view name) {
  for (const MeasureNames& m : kMeasures)
    if (m.key == name) return m.measure;
  return std::nullopt;
}

std::string_view measure_label(Measure measure) {
  return names_of(measure).label;
}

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

int family_named(std::string_view name) {
  for (const vocabulary::Family& f : vocabulary::kFamilyNames)
    if (analysis::equal_ignoring_case(name, f.token) ||
        analysis::equal_ignoring_case(name, f.heading))
      return f.number;
  return 0;
}

// ---- Axes ----

int Ticks::count() const {
  return int(std::lround((last - first) / step)) + 1;
}

double Ticks::at(int i) const {
  // From whole multiples of the step, to the places shown, so that 0.1 + 0.2 never shows.
  const double scale = std::pow(10.0, decimals);
  return std::round((std::round(first / step) + i) * step * scale) / scale;
}

Ticks round_ticks(double low, double high, double min_step, int max_intervals) {
  if (!(high > low)) {
    const double pad = min_step > 0 ? min_step : std::max(std::abs(low) * 0.05, 0.01);
    low -= pad;
    high += pad;
  }
  double magnitude = std::pow(10.0, std::floor(std::log10((high - low) / max_intervals)));
  for (;; magnitude *= 10)
    for (const double m : {1.0, 2.0, 5.0}) {
      const double step = m * magnitude;
      if (step < min_step) continue;
      // Tolerances keep a value that lies on a tick from adding a step.
      const double first_index = std::floor(low / step + 1e-9);
      const double last_index = std::max(std::ceil(high / step - 1e-9), first_index + 1);
      if (last_index - first_index > max_intervals) continue;
      Ticks t;
      t.step = step;
      t.first = first_index * step;
      t.last = last_index * step;
      t.decimals = std::max(0, int(-std::floor(std::log10(step) + 1e-9)));
      return t;
    }
}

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

// ---- Layout ----

namespace {

constexpr Colour kWhite{255, 255, 255};
constexpr Colour kFrame{68, 68, 68};
constexpr Colour kGrid{221, 221, 221};
constexpr Colour kMuted{85, 85, 85};

// Colours that colour-blind readers tell apart; shapes and dashes carry the series in black
// and white.
constexpr std::array<Colour, 7> kPalette = {{{0, 0, 0},
                                             {0, 114, 178},
                                             {213, 94, 0},
                                             {0, 158, 115},
                                             {204, 121, 167},
                                             {230, 159, 0},
                                             {86, 180, 233}}};
constexpr std::array<Shape, 6> kShapes = {Shape::circle,  Shape::square,        Shape::triangle_up,
                                          Shape::diamond, Shape::triangle_down, Shape::hexagon};
const std::array<std::vector<double>, 4> kDashes = {{{}, {7, 3}, {2, 2.5}, {9, 3, 2, 3}}};

struct SeriesStyle {
  Colour colour;
  Shape shape;
  std::vector<double> dash;
};

SeriesStyle style_of(std::size_t i) {
  return {kPalette[i % kPalette.size()], kShapes[i % kShapes.size()], kDashes[i % kDashes.size()]};
}

constexpr double kMargin = 16;
constexpr double kTitleSize = 18;
constexpr double kLabelSize = 11;
constexpr double kPanelTitleSize = 12;
constexpr double kLegendSize = 12;
constexpr double kLeftPad = 60, kTopPad = 24, kBottomPad = 42, kRightPad = 16;
constexpr double kLegendLine = 20, kLegendSample = 30;

std::size_t code_points(std::string_view s) {
  return std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; });
}

// A font-independent guess at the width of a text, generous enough for the common sans
// fonts, so that the layout needs no font metrics.
double text_width(std::string_view s, double size, bool bold = false) {
  return double(code_points(s)) * size * (bold ? 0.66 : 0.6);
}

// The grid of panels: the Coale-Demeny families in one row and the others in the next
// when all nine are shown.
struct Grid {
  std::vector<std::vector<int>> rows;
};

Grid grid_of(const std::vector<int>& families) {
  Grid grid;
  if (families.empty()) {
    for (std::size_t i = 0; i < vocabulary::kFamilyOrder.size(); ++i) {
      const int family = vocabulary::kFamilyOrder[i];
      if (i == 0 || vocabulary::family(vocabulary::kFamilyOrder[i - 1]).system !=
                        vocabulary::family(family).system)
        grid.rows.emplace_back();
      grid.rows.back().push_back(family);
    }
    return grid;
  }
  const std::size_t n = families.size();
  const std::size_t columns = n <= 3 ? n : std::size_t(std::ceil(std::sqrt(double(n)) - 1e-9));
  for (std::size_t i = 0; i < n; i += columns)
    grid.rows.emplace_back(families.begin() + i, families.begin() + std::min(n, i + columns));
  return grid;
}

std::string panel_title(int family) {
  const vocabulary::Family& f = vocabulary::family(family);
  return std::string(f.heading) + " (" + std::string(vocabulary::system_names(f.system).name) + ")";
}

struct Scale {
  const Panel& panel;
  double x(double v) const {
    return panel.area.x + (v - panel.x.first) / (panel.x.last - panel.x.first) * panel.area.width;
  }
  double y(double v) const {
    return panel.area.y + panel.area.height -
           (v - panel.y.first) / (panel.y.last - panel.y.first) * panel.area.height;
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

std::string tick_label(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return std::string(buf) == "-0" ? "0" : buf;
}

void draw_axes(Drawing& d, const Panel& p, const std::string& title, Measure measure) {
  const Scale s{p};
  const Rect& a = p.area;
  d.items.push_back(rect(a.x, a.y, a.width, a.height, kWhite));
  for (int i = 0; i < p.x.count(); ++i) {
    const double v = p.x.at(i), x = s.x(v);
    d.items.push_back(line({x, a.y}, {x, a.y + a.height}, {kGrid, 1, {}}, "grid"));
    Polyline tick = line({x, a.y + a.height}, {x, a.y + a.height + 4}, {kFrame, 1, {}}, "x-tick");
    tick.value = v;
    d.items.push_back(tick);
    Text label = text({x, a.y + a.height + 16}, tick_label(v, p.x.decimals), kLabelSize,
                      Anchor::middle, "x-tick");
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
        text({a.x - 7, y + 4}, tick_label(v, p.y.decimals), kLabelSize, Anchor::end, "y-tick");
    label.value = v;
    d.items.push_back(label);
  }
  Rect frame = rect(a.x, a.y, a.width, a.height, std::nullopt);
  frame.stroke = Stroke{kFrame, 1, {}};
  frame.role = "plot-area";
  frame.family = p.family;
  d.items.push_back(frame);
  Text heading = text({a.x, a.y - 7}, title, kPanelTitleSize, Anchor::start, "panel-title");
  heading.bold = true;
  d.items.push_back(heading);
  d.items.push_back(text({a.x + a.width / 2, a.y + a.height + 34}, "Reference date", kLabelSize,
                         Anchor::middle, "axis-title"));
  Text y_title = text({a.x - 46, a.y + a.height / 2}, std::string(measure_label(measure)),
                      kLabelSize, Anchor::middle, "axis-title");
  y_title.vertical = true;
  d.items.push_back(y_title);
}

void draw_series(Drawing& d, const Panel& p, int family, const std::vector<Population>& pops,
                 Measure measure, double r) {
  const Scale s{p};
  const Rect& a = p.area;
  for (std::size_t i = 0; i < pops.size(); ++i) {
    const SeriesStyle style = style_of(i);
    Polyline mark =
        line({s.x(pops[i].enumeration_date), a.y}, {s.x(pops[i].enumeration_date), a.y + a.height},
             {style.colour, 1, {1.5, 3}}, "enumeration-date");
    mark.population = pops[i].name;
    mark.family = p.family;
    mark.value = pops[i].enumeration_date;
    d.items.push_back(mark);
  }
  std::vector<Marker> markers;
  for (std::size_t i = 0; i < pops.size(); ++i) {
    const SeriesStyle style = style_of(i);
    std::vector<const Estimate*> by_group(8, nullptr);
    for (const Estimate& e : pops[i].estimates)
      if (e.family == family && e.age_group >= 1 && e.age_group <= 7) by_group[e.age_group] = &e;
    Polyline run;
    auto end_run = [&] {
      if (run.points.size() >= 2) d.items.push_back(run);
      run.points.clear();
    };
    run.stroke = {style.colour, 1.6, style.dash};
    run.role = "series";
    run.population = pops[i].name;
    run.family = p.family;
    for (int g = 1; g <= 7; ++g) {
      const Estimate* e = by_group[g];
      const std::optional<double> v = e ? measure_value(*e, measure) : std::nullopt;
      if (!v) {
        if (e) (e->placement == Placement::above_table ? d.above_table : d.below_table)++;
        end_run();
        continue;
      }
      const Point at{s.x(e->reference_date), s.y(*v)};
      // The youngest women's estimate is known to be biased: shown, not joined.
      if (g > 1) run.points.push_back(at);
      Marker m;
      m.at = at;
      m.shape = style.shape;
      m.r = r;
      m.colour = style.colour;
      m.hollow = g == 1;
      m.population = pops[i].name;
      m.family = p.family;
      m.age_group = analysis::age_group_label(g);
      m.date = e->reference_date;
      m.value = *v;
      markers.push_back(m);
    }
    end_run();
  }
  for (Marker& m : markers) d.items.push_back(std::move(m));
}

struct LegendEntry {
  std::string text;
  std::optional<SeriesStyle> series;
  bool hollow = false, enumeration = false;
};

double draw_legend(Drawing& d, const std::vector<Population>& pops, double top, double r) {
  std::vector<LegendEntry> entries;
  for (std::size_t i = 0; i < pops.size(); ++i) entries.push_back({pops[i].name, style_of(i)});
  entries.push_back({"age group 15-19 (hollow, not joined)", std::nullopt, true, false});
  entries.push_back({"enumeration date", std::nullopt, false, true});
  double widest = 0;
  for (const LegendEntry& e : entries) widest = std::max(widest, text_width(e.text, kLegendSize));
  const double column = kLegendSample + 10 + widest + 24;
  const double room = d.width - 2 * kMargin;
  const std::size_t columns = std::max<std::size_t>(1, std::size_t(room / column));
  const std::size_t rows = (entries.size() + columns - 1) / columns;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const LegendEntry& e = entries[k];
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
      m.estimate = false;
      d.items.push_back(m);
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

}  // namespace

Drawing lay_out(const std::vector<Population>& pops, const Options& options) {
  Drawing d;
  const Grid grid = grid_of(options.families);
  const bool single = grid.rows.size() == 1 && grid.rows[0].size() == 1;
  const double plot_w = single ? 640 : 240, plot_h = single ? 400 : 170;
  const double r = single ? 4.5 : 3.5;
  std::size_t columns = 0;
  for (const auto& row : grid.rows) columns = std::max(columns, row.size());
  std::vector<int> shown;
  for (const auto& row : grid.rows) shown.insert(shown.end(), row.begin(), row.end());

  // One scale for every panel, so that families compare at a glance.
  double x_low = std::numeric_limits<double>::infinity(), x_high = -x_low;
  double y_low = x_low, y_high = -x_low;
  for (const Population& pop : pops) {
    x_low = std::min(x_low, pop.enumeration_date);
    x_high = std::max(x_high, pop.enumeration_date);
    for (const Estimate& e : pop.estimates) {
      if (std::find(shown.begin(), shown.end(), e.family) == shown.end()) continue;
      const std::optional<double> v = measure_value(e, options.measure);
      if (!v) continue;
      x_low = std::min(x_low, e.reference_date);
      x_high = std::max(x_high, e.reference_date);
      y_low = std::min(y_low, *v);
      y_high = std::max(y_high, *v);
    }
  }
  if (!(x_low <= x_high)) x_low = x_high = 2000;
  if (!(y_low <= y_high)) y_low = 0, y_high = 0.1;
  // A little room, so that no marker sits on the frame.
  const double x_pad = (x_high - x_low) * 0.03, y_pad = (y_high - y_low) * 0.04;
  // As many round ticks as the labels leave room for.
  const Ticks x_ticks = round_ticks(x_low - x_pad, x_high + x_pad, 1, int(plot_w / 48));
  const Ticks y_ticks =
      round_ticks(std::max(0.0, y_low - y_pad), y_high + y_pad, 0, int(plot_h / 34));

  const double cell_w = kLeftPad + plot_w + kRightPad, cell_h = kTopPad + plot_h + kBottomPad;
  d.width = 2 * kMargin + double(columns) * cell_w;
  d.title = options.title.empty()
                ? std::string(names_of(options.measure).title) + " by reference date"
                : options.title;
  d.width = std::max(d.width, 2 * kMargin + text_width(d.title, kTitleSize, true));
  d.items.push_back(rect(0, 0, 0, 0, kWhite));  // sized below
  Text title = text({kMargin, kMargin + kTitleSize}, d.title, kTitleSize, Anchor::start, "title");
  title.bold = true;
  d.items.push_back(title);

  const double grid_top = kMargin + kTitleSize + 14;
  for (std::size_t row = 0; row < grid.rows.size(); ++row)
    for (std::size_t col = 0; col < grid.rows[row].size(); ++col) {
      const int family = grid.rows[row][col];
      Panel p;
      p.family = analysis::family_name(family);
      p.area = rect(kMargin + double(col) * cell_w + kLeftPad,
                    grid_top + double(row) * cell_h + kTopPad, plot_w, plot_h, std::nullopt);
      p.x = x_ticks;
      p.y = y_ticks;
      d.panels.push_back(p);
      draw_axes(d, p, panel_title(family), options.measure);
      draw_series(d, p, family, pops, options.measure, r);
    }

  double bottom = grid_top + double(grid.rows.size()) * cell_h;
  bottom = draw_legend(d, pops, bottom + 4, r);
  const int left_out = d.above_table + d.below_table;
  std::string note;
  if (pops.empty())
    note = "No estimated population to show.";
  else if (left_out > 0)
    note = "Not shown: " + count_text(left_out) + " outside the model life tables (" +
           std::to_string(d.above_table) + " above the highest mortality of the table, " +
           std::to_string(d.below_table) + " below the lowest).";
  std::vector<std::string> notes;
  if (!note.empty()) notes.push_back(note);
  if (!options.not_estimated.empty()) {
    std::string names;
    for (const std::string& name : options.not_estimated)
      names += (names.empty() ? "" : ", ") + name;
    notes.push_back((options.not_estimated.size() == 1 ? "Not estimated (failed its checks): "
                                                       : "Not estimated (failed their checks): ") +
                    names + ".");
  }
  if (!options.life_tables.empty())
    notes.push_back("Model life tables: " + options.life_tables + ".");
  for (const std::string& line : notes) {
    d.items.push_back(
        text({kMargin, bottom + kLegendSize + 6}, line, kLegendSize, Anchor::start, "note"));
    d.width = std::max(d.width, 2 * kMargin + text_width(line, kLegendSize));
    bottom += kLegendSize + 8;
  }
  d.height = bottom + kMargin;
  std::get<Rect>(d.items[0]) = rect(0, 0, d.width, d.height, kWhite);
  return d;
}

// ---- Text ----

std::string shortest(double value) {
  char buf[32];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

std::string escape_xml(std::string_view s) {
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
    std::uint32_t cp = ok ? c & (0xFFu >> (length + 1)) : 0;
    for (std::size_t k = 1; ok && k < length; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      ok = (cc & 0xC0) == 0x80;
      cp = (cp << 6) | (cc & 0x3F);
    }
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
