/*
 * Checks the charts from the outside: most tests lay out made-up populations, write the drawing as
 * SVG, parse that text back and compare what a reader would see with the estimates it came from.
 * Positions are judged through the tick labels found beside each panel, not through the layout's
 * own scales. Other tests call the tick, name and text helpers directly, and one decodes the PNG
 * with cairo and looks at its pixels. Tests share no state, but their expected counts follow from
 * sample_populations(), so a change there changes them.
 */
#include "analysis/chart.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <regex>

#include "analysis/chart_input.h"
#include "batch/columns.h"
#include "batch/text.h"

namespace zelk::chart {
namespace {

// Two populations with estimates in every family: the older women's estimates lie further
// back, and a few lie outside their tables.
std::vector<Population> sample_populations() {
  std::vector<Population> pops;
  // Both fractions are exact in binary, so the dates print as 1990.375 and 2001.875, which a test
  // below compares as text.
  const double enumeration[] = {1990.375, 2001.875};
  for (int i = 0; i < 2; ++i) {
    Population p;
    // The second name holds the characters that XML has to escape, so finding a population by its
    // name also tests the escaping.
    p.name = i == 0 ? "North region" : "South <rural> & \"coast\"";
    p.enumeration_date = enumeration[i];
    // Nine families by seven age groups make 63 estimates for each population, the figure the
    // point counts below start from.
    for (int f = 1; f <= 9; ++f)
      for (int g = 1; g <= 7; ++g) {
        Estimate e;
        e.family = f;
        e.age_group = g;
        // Each older group lies 2.3 years further back, and the family shifts the date slightly so
        // that panels differ. North's group 7 in family 9 is at 1990.375 - 14.9 - 0.09 = 1975.385.
        e.reference_date = p.enumeration_date - (1.1 + 2.3 * (g - 1)) - 0.01 * f;
        e.q = 0.05 + 0.01 * g + 0.001 * f;
        e.q5 = 0.08 + 0.013 * g + 0.002 * f + 0.03 * i;
        e.q1 = e.q5 * 0.6;
        e.q4_1 = e.q5 * 0.45;
        // Three of the second population's estimates lie outside their tables: the oldest group in
        // family 9 above, the youngest in families 1 and 2 below.
        if (i == 1 && g == 7 && f == 9) e.placement = Placement::above_table;
        if (i == 1 && g == 1 && f <= 2) e.placement = Placement::below_table;
        p.estimates.push_back(e);
      }
    pops.push_back(p);
  }
  return pops;
}

// ---- A small reader of the SVG that the writer makes: elements with attributes ----

struct Element {
  std::string name;
  std::map<std::string, std::string> attrs;
  std::string text;  // of a <text>
};

// The ampersand comes last so that "&amp;lt;" ends as "&lt;" and not as "<". Each search goes on
// one past the character just put in, so "&amp;amp;" is undone only once.
std::string unescape(std::string s) {
  const std::pair<std::string, std::string> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities)
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
      s.replace(at, from.size(), to);
  return s;
}

// Finds start tags with a regular expression, which is enough for this writer's output but is no
// general XML parser. Closing tags do not match, nor does the <svg> tag, whose viewBox has a
// capital letter. <title> comes through with no attributes, which is why some tests ask for a
// class before reading it.
std::vector<Element> parse(const std::string& svg) {
  std::vector<Element> out;
  const std::regex tag(R"(<([a-z]+)((?:\s+[a-z0-9-]+="[^"]*")*)\s*/?>)");
  const std::regex attr(R"(([a-z0-9-]+)="([^"]*)\")");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tag); it != std::sregex_iterator();
       ++it) {
    Element e;
    e.name = (*it)[1];
    const std::string attrs = (*it)[2];
    for (auto a = std::sregex_iterator(attrs.begin(), attrs.end(), attr);
         a != std::sregex_iterator(); ++a)
      e.attrs[(*a)[1]] = unescape((*a)[2]);
    // The content runs from the end of the start tag to the next closing tag. This works because
    // the writer escapes any < within the text.
    if (e.name == "text") {
      const std::size_t start = it->position() + it->length();
      e.text = unescape(svg.substr(start, svg.find("</text>", start) - start));
    }
    out.push_back(e);
  }
  return out;
}

// A missing attribute makes at() throw, which fails the test that asked for it.
double number(const Element& e, const std::string& name) {
  return std::stod(e.attrs.at(name));
}

// A marker's path is drawn around 0,0, so its translation is the point it marks. The check is an
// EXPECT because an ASSERT cannot be used in a function that returns a value.
Point translation(const Element& e) {
  std::smatch m;
  const std::string t = e.attrs.at("transform");
  EXPECT_TRUE(std::regex_match(t, m, std::regex(R"(translate\(([-0-9.]+) ([-0-9.]+)\))")));
  return {std::stod(m[1]), std::stod(m[2])};
}

// The scale a reader of the chart sees: a panel's tick labels where they stand.
struct ReadScale {
  double first_px, first_value, last_px, last_value;
  // Linear between the two outermost labels. On the y axis the first is the topmost, so values
  // fall as pixels grow: with 0.3 at pixel 50 and 0.1 at 150, pixel 100 reads as 0.2.
  double value_at(double px) const {
    return first_value + (px - first_px) / (last_px - first_px) * (last_value - first_value);
  }
};

struct ReadPanel {
  double left, top, right, bottom;
  ReadScale x, y;
};

// Finds each plot area and then the tick labels around it, and keys the result by family. A second
// panel of the same family would replace the first.
std::map<std::string, ReadPanel> read_panels(const std::vector<Element>& svg) {
  std::map<std::string, ReadPanel> panels;
  for (const Element& e : svg)
    if (e.name == "rect" && e.attrs.count("class") && e.attrs.at("class") == "plot-area") {
      ReadPanel p{number(e, "x"),
                  number(e, "y"),
                  number(e, "x") + number(e, "width"),
                  number(e, "y") + number(e, "height"),
                  {},
                  {}};
      std::vector<std::pair<double, double>> xs, ys;  // position, label
      for (const Element& t : svg) {
        if (t.name != "text") continue;
        const double tx = number(t, "x"), ty = number(t, "y");
        // The half pixel allows for rounded coordinates. The narrow bands, 20 below the area and
        // 12 to its left, tell this panel's labels from those of its neighbours.
        if (t.attrs.at("class") == "tick-label x-tick" && tx >= p.left - 0.5 &&
            tx <= p.right + 0.5 && ty > p.bottom && ty < p.bottom + 20)
          xs.emplace_back(tx, std::stod(t.text));
        if (t.attrs.at("class") == "tick-label y-tick" && tx < p.left && tx > p.left - 12 &&
            ty >= p.top - 0.5 && ty <= p.bottom + 5)
          ys.emplace_back(ty - 4, std::stod(t.text));  // the label's baseline sits 4 below
      }
      // A scale read from fewer than two labels would divide by zero; three also shows that the
      // axis is properly marked.
      EXPECT_GE(xs.size(), 3u);
      EXPECT_GE(ys.size(), 3u);
      // Sorting by position makes front the leftmost or topmost label and back the rightmost or
      // lowest one.
      std::sort(xs.begin(), xs.end());
      std::sort(ys.begin(), ys.end());
      p.x = {xs.front().first, xs.front().second, xs.back().first, xs.back().second};
      p.y = {ys.front().first, ys.front().second, ys.back().first, ys.back().second};
      panels[e.attrs.at("data-family")] = p;
    }
  return panels;
}

// Matches by the three names the marker carries and returns null when no estimate has them. The
// pointer leads into pops, which has to stay alive and unchanged while it is used.
const Estimate* find(const std::vector<Population>& pops, const Element& marker) {
  for (const Population& p : pops)
    if (p.name == marker.attrs.at("data-population"))
      for (const Estimate& e : p.estimates)
        if (analysis::family_name(e.family) == marker.attrs.at("data-family") &&
            analysis::age_group_label(e.age_group) == marker.attrs.at("data-age-group"))
          return &e;
  return nullptr;
}

// An empty list of families asks for all nine. Settings not named here, such as the scale type,
// keep their defaults.
Options options(Measure measure, std::vector<int> families, std::string title) {
  Options o;
  o.measure = measure;
  o.families = std::move(families);
  o.title = std::move(title);
  return o;
}

// ---- Tests ----

TEST(RoundTicks, CoverTheRangeWithTheFinestRoundStepThatFits) {
  struct Case {
    // min_step is the smallest step allowed, with 0 for no limit; for years it is 1.
    double low, high, min_step;
    // Limits the gaps between ticks, not the ticks. From 0.043 to 0.187, a step of 0.02 needs 8
    // gaps (0.04 to 0.2), so a limit of 5 leads to 0.05, with 4 gaps from 0 to 0.2.
    int max_intervals;
    double first, last, step;
    int decimals;
  } cases[] = {
      {0.043, 0.187, 0, 5, 0.0, 0.2, 0.05, 2},  {0.043, 0.187, 0, 8, 0.04, 0.2, 0.02, 2},
      {1983.2, 1998.7, 1, 5, 1980, 2000, 5, 0}, {1974.3, 1990.7, 1, 13, 1974, 1992, 2, 0},
      {1996.1, 1999.4, 1, 5, 1996, 2000, 1, 0},  // never steps below a year
      {0.1, 0.3, 0, 5, 0.1, 0.3, 0.05, 2},       // ends that lie on ticks add none
      {0.12, 0.12, 0, 5, 0.11, 0.13, 0.005, 3},  // one value still gets a range
      {1960, 2010, 1, 5, 1960, 2010, 10, 0},    {2000, 2000, 1, 5, 1999, 2001, 1, 0},
      {0.05, 0.35, 0, 10, 0.05, 0.35, 0.05, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + " .. " + std::to_string(c.high));
    const Ticks t = round_ticks(c.low, c.high, c.min_step, c.max_intervals);
    EXPECT_NEAR(t.first, c.first, 1e-9);
    EXPECT_NEAR(t.last, c.last, 1e-9);
    EXPECT_NEAR(t.step, c.step, 1e-12);
    EXPECT_EQ(t.decimals, c.decimals);
    EXPECT_DOUBLE_EQ(t.at(t.count() - 1), t.last);
    EXPECT_LE(t.count() - 1, c.max_intervals);
    for (int i = 0; i < t.count(); ++i) {  // each tick is the double nearest its label
      // Catches ticks that carry a rounding error: 3 * 0.05 is 0.15000000000000002 as a double,
      // which would print with far more than the two decimals allowed.
      const std::string text = shortest(t.at(i));
      const std::size_t point = text.find('.');
      EXPECT_LE(point == std::string::npos ? 0 : text.size() - point - 1, std::size_t(c.decimals))
          << text;
    }
  }
}

TEST(LogTicks, TheFinestRoundSetWhoseTicksStandApart) {
  struct Case {
    // The axis length and the least distance between ticks share one unit. In the second case two
    // decades on 170 give 85 each, and the closest marks, a factor of 2 apart, stand about 25.6
    // apart, above 20. On a length of 60 they would be 9 apart, so whole decades are taken
    // instead.
    double low, high, length, min_gap;
    std::vector<double> marks;
    std::vector<std::string> labels;  // of the first and last
  } cases[] = {
      {0.071, 0.079, 170, 20, {0.07, 0.08}, {"0.07", "0.08"}},
      {0.0071, 0.31, 170, 20, {0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5}, {"0.005", "0.5"}},
      {0.12, 0.31, 170, 20, {0.1, 0.2, 0.3, 0.4}, {"0.1", "0.4"}},
      {0.0071, 0.31, 60, 20, {0.001, 0.01, 0.1, 1}, {"0.001", "1"}},
      {0.0001, 0.9, 40, 15, {0.0001, 0.01, 1}, {"0.0001", "1"}},  // every second decade
      {0.2, 0.2, 170, 20, {0.1, 0.2, 0.3}, {"0.1", "0.3"}},       // one value gets a range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + " .. " + std::to_string(c.high));
    const Ticks t = log_ticks(c.low, c.high, c.length, c.min_gap);
    // Has to stop the test on a mismatch, since the loop below indexes marks by the tick's number.
    ASSERT_EQ(t.count(), int(c.marks.size()));
    for (int i = 0; i < t.count(); ++i) EXPECT_NEAR(t.at(i), c.marks[i], 1e-12);
    EXPECT_EQ(tick_label(t, 0), c.labels[0]);
    EXPECT_EQ(tick_label(t, t.count() - 1), c.labels[1]);
    // The fraction is a tick's place along the axis, from 0 at the first to 1 at the last.
    EXPECT_NEAR(t.fraction(t.first), 0, 1e-12);
    EXPECT_NEAR(t.fraction(t.last), 1, 1e-12);
  }
}

// Measures are matched exactly, so "Q5" is none of them. Families are read in either case, with a
// blank accepted for the underscore, and 0 stands for an unknown name.
TEST(Names, MeasuresAndFamiliesReadBackFromTheirSpellings) {
  EXPECT_EQ(measure_named("q4_1"), Measure::q4_1);
  EXPECT_EQ(measure_named("Q5"), std::nullopt);
  EXPECT_EQ(analysis::family_named("west"), 9);
  EXPECT_EQ(analysis::family_named("LATIN_AM"), 1);
  EXPECT_EQ(analysis::family_named("latin am"), 1);
  EXPECT_EQ(analysis::family_named("WESTERN"), 0);
  EXPECT_EQ(analysis::age_group_label(7), "45-49");
}

// Every point of the SVG stands where its estimate says, read through the axis labels as a
// reader would, within a pixel; the points left out are those outside their tables.
TEST(Svg, EachPointMapsBackToItsDateAndValue) {
  const std::vector<Population> pops = sample_populations();
  for (const Measure measure : {Measure::q5, Measure::q}) {
    SCOPED_TRACE(std::string(measure_label(measure)));
    const std::vector<Element> svg = parse(write_svg(lay_out(pops, options(measure, {}, ""))));
    const auto panels = read_panels(svg);
    ASSERT_EQ(panels.size(), 9u);
    int points = 0;
    for (const Element& e : svg) {
      if (e.name != "path" || e.attrs.at("class") != "estimate") continue;
      ++points;
      const Estimate* source = find(pops, e);
      ASSERT_NE(source, nullptr);
      const double value = *measure_value(*source, measure);
      // Compared as text, so the attributes must carry the figures in full and not as rounded for
      // display.
      EXPECT_EQ(e.attrs.at("data-date"), shortest(source->reference_date));
      EXPECT_EQ(e.attrs.at("data-value"), shortest(value));
      const ReadPanel& p = panels.at(e.attrs.at("data-family"));
      const Point at = translation(e);
      // The tolerance below is one pixel turned into years or into units of the measure. The
      // vertical ratio is negative, as values grow upwards, hence the abs().
      const double px_per_year = (p.x.last_px - p.x.first_px) / (p.x.last_value - p.x.first_value);
      const double px_per_q = (p.y.last_px - p.y.first_px) / (p.y.last_value - p.y.first_value);
      EXPECT_NEAR(p.x.value_at(at.x), source->reference_date, 1 / std::abs(px_per_year));
      EXPECT_NEAR(p.y.value_at(at.y), value, 1 / std::abs(px_per_q));
      EXPECT_TRUE(at.x > p.left && at.x < p.right && at.y > p.top && at.y < p.bottom);
      // Only the youngest women's estimate is hollow.
      EXPECT_EQ(e.attrs.at("fill") == "#ffffff", e.attrs.at("data-age-group") == "15-19");
    }
    // All 126 estimates have a q, but the three outside their tables have no q5 to show, which
    // leaves 123.
    EXPECT_EQ(points, measure == Measure::q ? 2 * 63 : 2 * 63 - 3);
  }
}

// On a log scale each point stands at the log of its value between its panel's tick labels;
// with free scales each panel's labels span its own values, which a shared scale would
// squash.
TEST(Svg, LogAndFreeScalesPlaceEachPointByItsOwnPanelsLabels) {
  // A copy of its own, because this test lowers some values: q5 in families 6 to 9 of the first
  // population is divided by 20, so that the panels differ widely.
  std::vector<Population> pops = sample_populations();
  for (Estimate& e : pops[0].estimates) {  // low mortality in the Coale-Demeny families
    if (e.family >= 6) e.q5 /= 20;
    // The loop below draws q5, so this zero does not change its count; it matters for the chart of
    // q at the end of the test.
    if (e.family == 6 && e.age_group == 3) e.q = 0;  // no place on a log scale
  }
  for (const bool free : {false, true})
    for (const ScaleType scale : {ScaleType::linear, ScaleType::log}) {
      SCOPED_TRACE(std::string(free ? "free " : "shared ") +
                   (scale == ScaleType::log ? "log" : "linear"));
      Options o = options(Measure::q5, {}, "");
      o.scale = scale;
      o.free_scales = free;
      const Drawing d = lay_out(pops, o);
      const std::vector<Element> svg = parse(write_svg(d));
      const auto panels = read_panels(svg);
      ASSERT_EQ(panels.size(), 9u);
      // Maps a value to the quantity that is evenly spaced on the axis, so that one linear formula
      // checks both kinds of scale.
      const auto through = [&](double v) { return scale == ScaleType::log ? std::log(v) : v; };
      int points = 0;
      for (const Element& e : svg) {
        if (e.name != "path" || e.attrs.at("class") != "estimate") continue;
        ++points;
        const ReadPanel& p = panels.at(e.attrs.at("data-family"));
        const double value = std::stod(e.attrs.at("data-value"));
        const double px_per_unit =
            (p.y.last_px - p.y.first_px) / (through(p.y.last_value) - through(p.y.first_value));
        const double expected =
            p.y.first_px + (through(value) - through(p.y.first_value)) * px_per_unit;
        EXPECT_NEAR(translation(e).y, expected, 0.75) << e.attrs.at("data-family");
      }
      EXPECT_EQ(points, 2 * 63 - 3);
      // A low panel's top label against a high panel's.
      const double low_top = panels.at("WEST").y.last_value;
      const double high_top = panels.at("GENERAL").y.last_value;
      if (free)
        EXPECT_LT(low_top * 1.5, high_top);
      else
        EXPECT_EQ(low_top, high_top);
    }
  // Family 6 alone, now showing q, where the estimate set to zero has no logarithm and must be
  // counted in a note.
  Options o = options(Measure::q, {6}, "");
  o.scale = ScaleType::log;
  const std::vector<Element> svg = parse(write_svg(lay_out(pops, o)));
  // Gathers the text of all the notes, so an unexpected second one fails the comparison too.
  std::string notes;
  for (const Element& e : svg)
    if (e.name == "text" && e.attrs.at("class") == "note") notes += e.text;
  EXPECT_EQ(notes, "Not shown on the log scale: 1 estimate of zero.");
}

// However small or large the values, the y axis title stands clear of the widest tick
// label, by the layout's own generous measure of the label.
TEST(Svg, TheAxisTitleClearsTheTickLabelsAtAnyRange) {
  // Levels from tiny to above 1 give tick labels of very different lengths, which is what could
  // push them into the title.
  for (const double level : {0.0071, 0.3, 0.00004, 12.5}) {
    SCOPED_TRACE(level);
    std::vector<Population> pops = sample_populations();
    for (Population& p : pops)
      for (Estimate& e : p.estimates) e.q5 = level * (1 + 0.01 * e.age_group);
    const Drawing d = lay_out(pops, options(Measure::q5, {9}, ""));
    // The starting values lose to any real text. If no vertical title were found, title_right
    // would stay 0 and the last check would fail.
    double title_right = 0, labels_left = 1e9;
    for (const Item& item : d.items) {
      const Text* t = std::get_if<Text>(&item);
      if (!t) continue;
      // The title is turned, so its baseline is a vertical line at at.x and the letters'
      // descenders reach to the right of it, here taken as a quarter of the size.
      if (t->role == "axis-title" && t->vertical) title_right = t->at.x + 0.25 * t->size;
      // The labels end at at.x, so their width is subtracted. At 0.64 of the size for each
      // character, five characters at size 10 count as 32 pixels.
      if (t->role == "y-tick")
        labels_left = std::min(labels_left, t->at.x - double(t->text.size()) * 0.64 * t->size);
    }
    EXPECT_LT(title_right, labels_left);
    EXPECT_GT(title_right - 0.95 * 11, 0);  // and the title is inside the picture
  }
}

TEST(Svg, SeriesJoinTheirPointsFrom20To24OnAndBreakAtAGap) {
  const std::vector<Population> pops = sample_populations();
  const std::vector<Element> svg =
      parse(write_svg(lay_out(pops, options(Measure::q5, {9, 1}, ""))));
  std::map<std::string, std::vector<std::size_t>> runs;  // population/family -> run lengths
  for (const Element& e : svg)
    if (e.attrs.count("class") && e.attrs.at("class") == "series") {
      // The writer puts exactly one comma in each point, so the commas give the length of the run.
      // A run of two points is written as a <line> without this attribute, and at() would throw.
      const std::string points = e.attrs.at("points");
      runs[e.attrs.at("data-population") + "/" + e.attrs.at("data-family")].push_back(
          std::count(points.begin(), points.end(), ','));
    }
  const std::string south = pops[1].name;
  // Seven age groups less the youngest, whose point the line leaves out, joined in a single run.
  EXPECT_EQ(runs["North region/WEST"], std::vector<std::size_t>{6});
  EXPECT_EQ(runs["North region/LATIN_AM"], std::vector<std::size_t>{6});
  EXPECT_EQ(runs[south + "/WEST"], std::vector<std::size_t>{5});  // 45-49 above its table
  // Still six: the estimate missing from this panel is the youngest group's, which the line would
  // not have joined anyway.
  EXPECT_EQ(runs[south + "/LATIN_AM"], std::vector<std::size_t>{6});
}

TEST(Svg, NamesTheEnumerationDatesAndCountsWhatIsLeftOut) {
  const std::vector<Population> pops = sample_populations();
  const Drawing d = lay_out(pops, options(Measure::q5, {}, ""));
  // The layout counts the omissions itself. The two figures match the placements set in
  // sample_populations().
  EXPECT_EQ(d.above_table, 1);
  EXPECT_EQ(d.below_table, 2);
  const std::vector<Element> svg = parse(write_svg(d));
  int marks = 0;
  std::string note;
  for (const Element& e : svg) {
    if (e.attrs.count("class") && e.attrs.at("class") == "enumeration-date") {
      ++marks;
      const bool north = e.attrs.at("data-population") == "North region";
      EXPECT_EQ(e.attrs.at("data-date"), north ? "1990.375" : "2001.875");
    }
    if (e.name == "text" && e.attrs.at("class") == "note") note = e.text;
  }
  // Each of the nine panels marks the enumeration dates of both populations.
  EXPECT_EQ(marks, 2 * 9);
  EXPECT_EQ(note,
            "Not shown: 3 estimates outside the model life tables (1 above the highest "
            "mortality of the table, 2 below the lowest).");
}

TEST(Svg, PanelsStandInTwoRowsOrInTheOrderAsked) {
  const std::vector<Population> pops = sample_populations();
  // Returns the families in reading order. The key puts the row before the column, which works
  // while no panel lies 10000 pixels or more to the right.
  auto order = [&](std::vector<int> families) {
    std::vector<std::pair<double, std::string>> seen;  // top * 10000 + left, family
    for (const Panel& p : lay_out(pops, options(Measure::q5, families, "")).panels)
      seen.emplace_back(p.area.y * 10000 + p.area.x, p.family);
    std::sort(seen.begin(), seen.end());
    std::string s;
    for (const auto& [at, family] : seen) s += family + " ";
    return s;
  };
  EXPECT_EQ(order({}), "NORTH SOUTH EAST WEST LATIN_AM CHILEAN SO_ASIAN FAR_EAST GENERAL ");
  // Families that are asked for keep the order of the request, not that of their numbers.
  EXPECT_EQ(order({9, 6}), "WEST NORTH ");
  const Drawing nine = lay_out(pops, options(Measure::q5, {}, ""));
  // Nine panels stand as four above five: index 3 still shares the first row and index 4 begins
  // the second.
  EXPECT_EQ(nine.panels[0].area.y, nine.panels[3].area.y);
  EXPECT_LT(nine.panels[3].area.y, nine.panels[4].area.y);
}

TEST(Svg, TextFromTheDataIsEscapedAndCleaned) {
  std::vector<Population> pops = sample_populations();
  // Holds a byte that is never valid in UTF-8, a control character that XML does not allow, and
  // markup. The first two must each become the replacement character U+FFFD, the markup must be
  // escaped.
  pops[0].name = std::string("Bad \xFF byte\x01 <b>");
  const std::string svg = write_svg(lay_out(pops, options(Measure::q5, {9}, "Title & <more>")));
  EXPECT_NE(svg.find("Bad \xEF\xBF\xBD byte\xEF\xBF\xBD &lt;b&gt;"), std::string::npos);
  EXPECT_NE(svg.find("<title>Title &amp; &lt;more&gt;</title>"), std::string::npos);
  EXPECT_NE(svg.find("South &lt;rural&gt; &amp; &quot;coast&quot;"), std::string::npos);
  EXPECT_EQ(svg.find("<b>"), std::string::npos);
  EXPECT_EQ(svg.find('\xFF'), std::string::npos);
  // Well-formed sequences of two, three and four bytes have to pass through unchanged.
  EXPECT_EQ(clean_utf8("ok \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"),
            "ok \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80");
  // An overlong form and an encoded surrogate are both invalid, although their bytes look like
  // sequences. Each byte is replaced by itself, giving two marks and then three.
  EXPECT_EQ(clean_utf8("\xC0\xAF \xED\xA0\x80"),
            "\xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

// The PNG is the same drawing: its size follows the scale, and at each estimate's marker the
// pixel has the series' colour.
TEST(Png, ShowsTheMarkersWhereTheDrawingPutsThem) {
  const std::vector<Population> pops = sample_populations();
  const Drawing d = lay_out(pops, options(Measure::q5, {9}, ""));
  const std::string png = write_png(d, 2);
  // The eight bytes that open a PNG file; stopping here gives a clearer failure than cairo's
  // reader would.
  ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // The place reached in the PNG while cairo reads it piece by piece. It refers to the string,
  // which has to outlive the reading.
  struct Reading {
    const std::string& bytes;
    std::size_t at = 0;
  } reading{png};
  // Cairo takes a plain function pointer, so the lambda can capture nothing and gets its state
  // through the closure argument.
  cairo_surface_t* image = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* data, unsigned int length) {
        auto* r = static_cast<Reading*>(closure);
        // A request for more than is left is answered with an error, so a PNG cut short shows up
        // in the surface's status.
        if (r->at + length > r->bytes.size()) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, r->bytes.data() + r->at, length);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reading);
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  // The drawing's size need not be whole, so the image is rounded up to contain its last partial
  // pixel.
  EXPECT_EQ(cairo_image_surface_get_width(image), int(std::ceil(d.width * 2)));
  EXPECT_EQ(cairo_image_surface_get_height(image), int(std::ceil(d.height * 2)));
  const unsigned char* pixels = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  int checked = 0;
  for (const Item& item : d.items) {
    const Marker* m = std::get_if<Marker>(&item);
    // Legend markers are not estimates, and a hollow marker is white at its centre, so neither can
    // be checked against the series' colour.
    if (!m || !m->estimate || m->hollow) continue;
    const int x = int(std::lround(m->at.x * 2)), y = int(std::lround(m->at.y * 2));
    std::uint32_t pixel;
    // A row may be longer than its pixels, so rows are reached by the stride. Cairo keeps a pixel
    // as a 32-bit number in the machine's own byte order, so copying it whole and shifting finds
    // red, green and blue on any machine.
    std::memcpy(&pixel, pixels + y * stride + x * 4, 4);
    EXPECT_EQ((pixel >> 16) & 0xFF, m->colour.r);
    EXPECT_EQ((pixel >> 8) & 0xFF, m->colour.g);
    EXPECT_EQ(pixel & 0xFF, m->colour.b);
    ++checked;
  }
  // In family 9 the first population has six filled markers, and the second five because its
  // oldest group is above the table. It also proves that the loop did not pass by checking
  // nothing.
  EXPECT_EQ(checked, 6 + 5);
  cairo_surface_destroy(image);
}

TEST(LegendNames, NameTheSexWhereThePopulationsShownDifferByIt) {
  // The expected names show the codes: 1 for males, 2 for females, 3 for both sexes.
  auto population = [](std::string region, int sex) {
    analysis::Population p;
    p.identifiers = {std::move(region)};
    p.data.sex = sex;
    return p;
  };
  struct Case {
    std::vector<analysis::Population> shown;
    std::vector<std::string> names;
  };
  // The sex is added when it differs among the populations shown, even if the regions alone would
  // tell them apart, as in the last case. Where it is the same for all, as in the second, the
  // region stands alone.
  const Case cases[] = {
      {{population("Kayes", 1), population("Kayes", 2)}, {"Kayes, males", "Kayes, females"}},
      {{population("Kayes", 2), population("Mopti", 2)}, {"Kayes", "Mopti"}},
      {{population("Kayes", 1), population("Mopti", 3)}, {"Kayes, males", "Mopti, both sexes"}},
  };
  for (const Case& c : cases) EXPECT_EQ(analysis::legend_names(c.shown), c.names);
}

}  // namespace
}  // namespace zelk::chart
