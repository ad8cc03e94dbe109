// Population panels, free scales in both layouts, the interval's legend entry, deaths per
// 1,000 births and what the notes say of populations left out.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "analysis/chart.h"
#include "batch/columns.h"
#include "engine/vocabulary.h"

namespace zelk::chart {
namespace {

// Five populations whose mortality differs fivefold, each with an interval in every family.
std::vector<Population> populations(int count = 5) {
  std::vector<Population> pops;
  // Population i multiplies every rate by 1 + i, so the fifth has five times the mortality of the
  // first, and names and dates differ too.
  for (int i = 0; i < count; ++i) {
    Population p;
    p.name = "Region " + std::to_string(i + 1);
    p.enumeration_date = 1995.5 + i;
    for (int f = 1; f <= 9; ++f)
      for (int g = 1; g <= 7; ++g) {
        // For i = 0, f = 6 and g = 3, q5 is 0.02 + 0.012 + 0.006 = 0.038 and the reference date
        // 1995.5 - 5.7 = 1989.8. The per-thousand test looks for exactly this pair in the SVG, so
        // changing these formulas means changing its pattern.
        Estimate e;
        e.family = f;
        e.age_group = g;
        e.reference_date = p.enumeration_date - (1.1 + 2.3 * (g - 1));
        e.q5 = (0.02 + 0.004 * g + 0.001 * f) * (1 + i);
        e.q = e.q5 * 0.9;
        e.q1 = e.q5 * 0.6;
        e.q4_1 = e.q5 * 0.4;
        // Only q5 gets an interval, ten per cent to either side; the other measures have none.
        e.interval[int(Measure::q5)] = {e.q5 * 0.9, e.q5 * 1.1};
        p.estimates.push_back(e);
      }
    pops.push_back(p);
  }
  return pops;
}

// Returns the markers that stand for estimates, in drawing order, leaving out those whose estimate
// is unset. The pointers lead into the drawing's own items, so the drawing must be kept in a
// variable for as long as they are used.
std::vector<const Marker*> markers(const Drawing& d) {
  std::vector<const Marker*> out;
  for (const Item& item : d.items)
    if (const Marker* m = std::get_if<Marker>(&item); m && m->estimate) out.push_back(m);
  return out;
}

// Returns copies of the strings in drawing order, so unlike the markers above it can be given a
// temporary drawing.
std::vector<std::string> texts(const Drawing& d, const std::string& role) {
  std::vector<std::string> out;
  for (const Item& item : d.items)
    if (const Text* t = std::get_if<Text>(&item); t && t->role == role) out.push_back(t->text);
  return out;
}

TEST(PopulationPanels, OnePerPopulationInOneFamilyInAGridThatFlows) {
  // Panels show a single family each. With none asked for it is the one population_panel_family
  // picks; with 9 and 6 asked for it is 9.
  const std::vector<Population> pops = populations();
  struct Case {
    std::vector<int> families;
    int family;  // the panels'
  } cases[] = {{{}, population_panel_family({})}, {{9, 6}, 9}, {{3}, 3}};
  for (const Case& c : cases) {
    Options o;
    o.population_panels = true;
    o.families = c.families;
    const Drawing d = lay_out(pops, o);
    ASSERT_EQ(d.panels.size(), pops.size());
    // Counting distinct left and top edges gives the columns and rows. This works only if panels
    // in one column or row share exactly the same coordinate.
    std::set<double> lefts, tops;
    for (std::size_t i = 0; i < pops.size(); ++i) {
      EXPECT_EQ(d.panels[i].population, pops[i].name);
      EXPECT_EQ(d.panels[i].family, analysis::family_name(c.family));
      lefts.insert(d.panels[i].area.x);
      tops.insert(d.panels[i].area.y);
    }
    EXPECT_EQ(lefts.size(), 3u);  // five panels: three columns, two rows
    EXPECT_EQ(tops.size(), 2u);
    // Each panel holds its own population's seven estimates, within its frame.
    const std::vector<const Marker*> ms = markers(d);
    EXPECT_EQ(ms.size(), 7 * pops.size());
    for (const Marker* m : ms) {
      EXPECT_EQ(m->family, analysis::family_name(c.family));
      // The panel is looked up by population name, so the names in the fixture must differ. A
      // marker without a matching panel stops the test here, before the pointer is used.
      const Panel* panel = nullptr;
      for (const Panel& p : d.panels)
        if (p.population == m->population) panel = &p;
      ASSERT_NE(panel, nullptr);
      EXPECT_GE(m->at.x, panel->area.x);
      EXPECT_LE(m->at.x, panel->area.x + panel->area.width);
      EXPECT_GE(m->at.y, panel->area.y);
      EXPECT_LE(m->at.y, panel->area.y + panel->area.height);
    }
    EXPECT_NE(d.title.find(", " + std::string(vocabulary::family(c.family).heading)),
              std::string::npos);
  }
}

TEST(PopulationPanels, ALongNameIsCutToItsPanelWithAnEllipsis) {
  std::vector<Population> pops = populations(2);
  // The name ends in four two-byte characters, so a cut made by counting bytes could land inside
  // one of them.
  pops[0].name = "CENSUS OF MARCH 1990, NORTH, MALES \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
  Options o;
  o.population_panels = true;
  const Drawing d = lay_out(pops, o);
  std::vector<std::string> headings;
  for (const Item& item : d.items)
    if (const Text* t = std::get_if<Text>(&item); t && t->role == "panel-title")
      headings.push_back(t->text);
  ASSERT_EQ(headings.size(), 2u);
  EXPECT_EQ(headings[1], "Region 2");
  // An assertion that stops the test, because the next steps take three bytes off the end and need
  // the ellipsis to be there.
  ASSERT_TRUE(headings[0].ends_with("\u2026"));
  EXPECT_LT(headings[0].size(), pops[0].name.size());
  // The ellipsis takes three bytes in UTF-8. Without it, what remains must be an unaltered
  // beginning of the full name.
  EXPECT_TRUE(pops[0].name.starts_with(headings[0].substr(0, headings[0].size() - 3)));
  EXPECT_EQ(clean_utf8(headings[0]), headings[0]);  // no character cut in two
  EXPECT_EQ(d.panels[0].population, pops[0].name);  // whole where a tool reads it
}

TEST(FreeScales, EachPanelItsOwnYRangeInBothLayouts) {
  const std::vector<Population> pops = populations();
  for (const bool by_population : {false, true})
    for (const bool free : {false, true}) {
      SCOPED_TRACE(std::string(by_population ? "population " : "family ") +
                   (free ? "free" : "shared"));
      Options o;
      o.population_panels = by_population;
      o.free_scales = free;
      const Drawing d = lay_out(pops, o);
      // Panels with the same ends collapse into one entry: a shared scale leaves one, free scales
      // as many as there are panels. The latter needs data that differs from panel to panel, which
      // the fixture gives by family and by population.
      std::set<std::pair<double, double>> ranges;
      for (const Panel& p : d.panels) ranges.emplace(p.y.bottom(), p.y.top());
      if (!free) {
        EXPECT_EQ(ranges.size(), 1u);
        continue;
      }
      EXPECT_EQ(ranges.size(), d.panels.size());
      // Each range holds its panel's values and is no wider than the shared one needs.
      for (const Marker* m : markers(d))
        for (const Panel& p : d.panels)
          if (p.family == m->family && (p.population.empty() || p.population == m->population)) {
            EXPECT_GE(m->value, p.y.bottom());
            EXPECT_LE(m->value, p.y.top());
            EXPECT_LE(p.y.first, p.y.last);  // ticks within the ends
            // The small tolerance allows for rounding where an end tick falls on the edge of the
            // range.
            EXPECT_GE(p.y.first, p.y.bottom() - 1e-12);
            EXPECT_LE(p.y.last, p.y.top() + 1e-12);
          }
    }
}

TEST(Intervals, TheLegendSaysWhatTheBarsAre) {
  const std::vector<Population> pops = populations(2);
  struct Case {
    bool intervals;
    double confidence;
    std::string entry;  // empty: none
  } cases[] = {{false, 0.95, ""},
               {true, 0.95, "95% interval, sampling error only"},
               {true, 0.9, "90% interval, sampling error only"},
               {true, 0.995, "99.5% interval, sampling error only"}};
  // The confidence is printed as a percentage with a decimal only where needed: 0.95 reads 95%,
  // 0.995 reads 99.5%.
  for (const Case& c : cases) {
    Options o;
    o.intervals = c.intervals;
    o.confidence = c.confidence;
    const std::vector<std::string> legend = texts(lay_out(pops, o), "legend");
    const std::vector<std::string> piece = texts(lay_out_pieces(pops, o).legend, "legend");
    // The complete drawing and the separately laid out legend must carry the same entry, or both
    // none.
    for (const auto& entries : {legend, piece}) {
      const auto it = std::find_if(entries.begin(), entries.end(), [](const std::string& s) {
        return s.find("interval") != std::string::npos;
      });
      EXPECT_EQ(it == entries.end() ? "" : *it, c.entry);
    }
  }
}

TEST(PerThousand, DrawsAndLabelsDeathsPer1000Births) {
  const std::vector<Population> pops = populations(2);
  Options o;
  // With one family, both drawings hold the same markers in the same order, so they can be
  // compared index by index.
  o.families = {6};
  o.intervals = true;
  const Drawing q = lay_out(pops, o);
  o.per = 1000;
  const Drawing per = lay_out(pops, o);
  const std::vector<const Marker*> a = markers(q), b = markers(per);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_DOUBLE_EQ(b[i]->value, a[i]->value * 1000);
    // Reading the upper end needs intervals switched on and the q5 interval from the fixture.
    EXPECT_DOUBLE_EQ(*b[i]->upper, *a[i]->upper * 1000);
    EXPECT_NEAR(b[i]->at.y, a[i]->at.y, 1e-9);  // the same picture, on another scale
  }
  EXPECT_EQ(texts(per, "axis-title").back(), "q(5) per 1,000 births");
  EXPECT_EQ(texts(q, "axis-title").back(), "q(5)");
  // The last tick scales as well, so the axis keeps the same divisions, only relabelled.
  EXPECT_NEAR(per.panels[0].y.last, q.panels[0].y.last * 1000, 1e-9);
  // The value a reader hovers over: one decimal.
  const std::string svg = write_svg(per);
  EXPECT_TRUE(std::regex_search(svg, std::regex(R"(women 25-29: 38\.0 in 1989\.8<)")))
      << svg.substr(svg.find("women 25-29"), 40);
  EXPECT_EQ(svg.find("0.1470 in"), std::string::npos);
}

TEST(Notes, NameThePopulationsLeftOutAndWhy) {
  std::vector<Population> pops = populations(3);
  // The first and third populations keep their estimates, but all of them lie below the table, so
  // only Region 2 has anything to draw.
  for (const int i : {0, 2})
    for (Estimate& e : pops[std::size_t(i)].estimates) e.placement = Placement::below_table;
  Options o;
  // Region 9 is not among the populations passed in; a failed one reaches the notes by name alone.
  o.not_estimated = {"Region 9"};
  o.life_tables = "the extended set (e0 20 to 100)";
  for (const bool by_population : {false, true}) {
    o.population_panels = by_population;
    const std::vector<std::string> notes = lay_out_pieces(pops, o).notes;
    // The count is asserted first because the notes are then read by index; the wording must be
    // the same in both layouts.
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[1], "Not estimated (failed its checks): Region 9.");
    EXPECT_EQ(notes[2],
              "Nothing drawn of Region 1, Region 3: none of their estimates lies within the model "
              "life tables.");
    EXPECT_EQ(notes[3], "Model life tables: the extended set (e0 20 to 100).");
  }
}

}  // namespace
}  // namespace zelk::chart
