// The drawing as SVG text. Each estimate is one element that carries its figures, so that
// scripts, tests and a page's tooltips can find them.
#include <cstdio>
#include <string>

#include "analysis/chart.h"

namespace zelk::chart {

namespace {

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

// The buffer holds exactly the #, six digits and the closing null. Colour 30, 60, 90 gives
// "#1e3c5a".
std::string colour(Colour c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
  return buf;
}

// Starts with a blank so that calls can be strung together after a tag name. The value is escaped
// here, so callers pass plain text; escaping it beforehand would do it twice.
std::string attr(std::string_view name, std::string_view value) {
  return " " + std::string(name) + "=\"" + escape_xml(value) + "\"";
}

std::string stroke_attrs(const Stroke& s) {
  std::string out = attr("stroke", colour(s.colour)) + attr("stroke-width", num(s.width));
  if (!s.dash.empty()) {
    std::string dash;
    for (double d : s.dash) dash += (dash.empty() ? "" : " ") + num(d);
    out += attr("stroke-dasharray", dash);
  }
  return out;
}

// An absent fill is written as "none", because SVG paints a shape without a fill attribute black.
void write(std::string& out, const Rect& r) {
  out += "<rect";
  if (!r.role.empty()) out += attr("class", r.role);
  if (!r.family.empty()) out += attr("data-family", r.family);
  if (!r.population.empty()) out += attr("data-population", r.population);
  out += attr("x", num(r.x)) + attr("y", num(r.y)) + attr("width", num(r.width)) +
         attr("height", num(r.height)) + attr("fill", r.fill ? colour(*r.fill) : "none");
  if (r.stroke) out += stroke_attrs(*r.stroke);
  out += "/>\n";
}

void write(std::string& out, const Polyline& l) {
  // Two points make a <line>, which has no points attribute; other counts make a <polyline>, whose
  // inside must be kept unfilled.
  if (l.points.size() == 2) {
    out += "<line" + attr("x1", num(l.points[0].x)) + attr("y1", num(l.points[0].y)) +
           attr("x2", num(l.points[1].x)) + attr("y2", num(l.points[1].y));
  } else {
    std::string points;
    for (const Point& p : l.points)
      points += (points.empty() ? "" : " ") + num(p.x) + "," + num(p.y);
    out += "<polyline" + attr("points", points) + attr("fill", "none") +
           attr("stroke-linejoin", "round");
  }
  out += attr("class", l.role);
  if (!l.population.empty()) out += attr("data-population", l.population);
  if (!l.family.empty()) out += attr("data-family", l.family);
  if (l.role == "x-tick" || l.role == "y-tick") out += attr("data-value", shortest(l.value));
  if (l.role == "enumeration-date") out += attr("data-date", shortest(l.value));
  out += stroke_attrs(l.stroke) + "/>\n";
}

void write(std::string& out, const Text& t) {
  // Tick labels share a class, whichever axis they label.
  out += "<text" + attr("class", t.tick_label() ? "tick-label " + t.role : t.role) +
         attr("x", num(t.at.x)) + attr("y", num(t.at.y)) + attr("font-size", num(t.size));
  if (t.anchor != Anchor::start)
    out += attr("text-anchor", t.anchor == Anchor::middle ? "middle" : "end");
  if (t.bold) out += attr("font-weight", "bold");
  // Turns the text a quarter counter-clockwise about its own position, so x and y still say where
  // its anchor stands.
  if (t.vertical) out += attr("transform", "rotate(-90 " + num(t.at.x) + " " + num(t.at.y) + ")");
  out += attr("fill", colour(t.colour)) + ">" + escape_xml(t.text) + "</text>\n";
}

// The outline lies around 0,0 and the marker's transform moves it into place. A shape without
// corners is a circle of two half arcs, since an SVG arc that ends where it starts draws nothing.
std::string marker_path(const Marker& m) {
  const std::string r = num(m.r);
  const std::vector<Point> corners = shape_outline(m.shape, m.r);
  if (corners.empty())
    return "M-" + r + " 0A" + r + " " + r + " 0 1 0 " + r + " 0A" + r + " " + r + " 0 1 0 -" + r +
           " 0Z";
  std::string d;
  for (const Point& p : corners) d += (d.empty() ? "M" : "L") + num(p.x) + " " + num(p.y);
  return d + "Z";
}

// The data attributes carry the figures through shortest(), while positions are rounded to two
// decimals, so a script should read a value from the attributes and not from the place of the
// marker.
void write(std::string& out, const Marker& m) {
  out += "<path" + attr("class", m.estimate ? "estimate" : "legend-marker");
  if (m.estimate)
    out += attr("data-population", m.population) + attr("data-family", m.family) +
           attr("data-age-group", m.age_group) + attr("data-date", shortest(m.date)) +
           attr("data-value", shortest(m.value));
  if (m.lower) out += attr("data-lower", shortest(*m.lower));
  if (m.upper) out += attr("data-upper", shortest(*m.upper));
  // A hollow marker is filled with white, not left unfilled, so it covers the lines drawn before
  // it.
  out += attr("transform", "translate(" + num(m.at.x) + " " + num(m.at.y) + ")") +
         attr("d", marker_path(m)) + attr("fill", m.hollow ? "#ffffff" : colour(m.colour)) +
         attr("stroke", colour(m.colour)) + attr("stroke-width", "1.3");
  if (!m.estimate) {
    out += "/>\n";
    return;
  }
  // Only the numbers go through the fixed buffer; the names, which can have any length, are joined
  // as strings. With 3 decimals the tip ends like ": 0.093 in 1986.3".
  char tip[64];
  std::snprintf(tip, sizeof tip, ": %.*f in %.1f", m.decimals, m.value, m.date);
  out += "><title>" + escape_xml(m.population + ", " + m.family + ", women " + m.age_group + tip) +
         "</title></path>\n";
}

}  // namespace

// An embedded drawing goes without the XML declaration, which may stand only at the start of a
// document. Items are written in the drawing's order, so later ones cover earlier ones.
std::string write_svg(const Drawing& d, bool embedded) {
  std::string out;
  if (!embedded) out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\"" + attr("width", num(d.width)) +
         attr("height", num(d.height)) +
         attr("viewBox", "0 0 " + num(d.width) + " " + num(d.height)) +
         attr("font-family", "DejaVu Sans, Verdana, Arial, Helvetica, sans-serif") +
         attr("role", "img") + ">\n";
  out += "<title>" + escape_xml(d.title) + "</title>\n";
  for (const Item& item : d.items) std::visit([&](const auto& x) { write(out, x); }, item);
  out += "</svg>\n";
  return out;
}

}  // namespace zelk::chart
