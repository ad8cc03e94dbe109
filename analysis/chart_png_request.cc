// A drawing as the PNG program reads it: one item a line, numbers in the shortest form that
// reads back to the same double, texts as their byte count and bytes.
//   zelk-png 1
//   format pdf          (only for a PDF)
//   scale S
//   size W H
//   rect X Y W H FILL STROKE
//   line N X Y ... STROKE
//   text X Y SIZE ANCHOR BOLD VERTICAL COLOUR BYTES:TEXT
//   marker X Y SHAPE R COLOUR HOLLOW
//   end
// A colour is R G B (0-255) or - for none; a stroke is - or COLOUR WIDTH N DASH ...
#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "analysis/chart_png.h"
#include "engine/number_text.h"

namespace zelk::chart {

namespace {

// The header is two words to the reader, which steps over the name and the 1 one after the other.
// A changed layout needs a changed number here, since read_png_request compares the whole line.
constexpr std::string_view kHeader = "zelk-png 1";

// Builds the request by appending to one string. Each item() puts its fields in the order
// read_item takes them, so the two have to change together.
class RequestWriter {
 public:
  // Puts one blank before a word unless it starts the text or a line, so callers never write
  // separators themselves.
  void word(std::string_view w) {
    if (!text.empty() && text.back() != '\n') text += ' ';
    text += w;
  }
  void number(double v) {
    char buffer[32];
    word(std::string_view(buffer,
                          std::size_t(write_double(buffer, buffer + sizeof buffer, v) - buffer)));
  }
  void integer(long v) { word(std::to_string(v)); }
  void colour(const Colour& c) {
    integer(c.r);
    integer(c.g);
    integer(c.b);
  }
  // No stroke is a lone "-". The dash count is written even when it is 0, so a solid stroke of
  // colour 1 2 3 and width 0.8 becomes "1 2 3 0.8 0" and the reader knows where it stops.
  void stroke(const std::optional<Stroke>& s) {
    if (!s) return word("-");
    colour(s->colour);
    number(s->width);
    integer(long(s->dash.size()));
    for (double d : s->dash) number(d);
  }
  // The text is appended directly, not through word(), because a blank after the colon would be
  // counted as its first byte. An empty text is "0:", and "a b" is "3:a b".
  void bytes(std::string_view b) {
    word(std::to_string(b.size()) + ":");
    text += b;
  }
  void end_line() { text += '\n'; }

  void item(const Rect& r) {
    word("rect");
    for (double v : {r.x, r.y, r.width, r.height}) number(v);
    if (r.fill)
      colour(*r.fill);
    else
      word("-");
    stroke(r.stroke);
  }
  void item(const Polyline& l) {
    word("line");
    integer(long(l.points.size()));
    for (const Point& p : l.points) {
      number(p.x);
      number(p.y);
    }
    stroke(l.stroke);
  }
  void item(const Text& t) {
    word("text");
    number(t.at.x);
    number(t.at.y);
    number(t.size);
    // Enumerators travel as their numbers, here and for a marker's shape, so both programs must be
    // built with the same order of enumerators.
    integer(int(t.anchor));
    integer(t.bold);
    integer(t.vertical);
    colour(t.colour);
    bytes(t.text);
  }
  void item(const Marker& m) {
    word("marker");
    number(m.at.x);
    number(m.at.y);
    integer(int(m.shape));
    number(m.r);
    colour(m.colour);
    integer(m.hollow);
  }

  std::string text;
};

// A cursor over the request that consumes it from the front and throws at the first thing it
// cannot read. It keeps a view, not a copy, so the text must outlive the reader and the words it
// returned.
class RequestReader {
 public:
  explicit RequestReader(std::string_view text) : rest_(text) {}

  bool at_end() const { return rest_.empty(); }

  // Stops at a blank or a line end and does not step over the line end, so a line that is too
  // short fails here and does not borrow a value from the next one.
  std::string_view word() {
    skip_blanks();
    std::size_t n = 0;
    while (n < rest_.size() && rest_[n] != ' ' && rest_[n] != '\n') ++n;
    if (n == 0) fail("a value is missing");
    const std::string_view w = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return w;
  }
  // Must follow the last value of a line. It accepts blanks before the line end, but a text that
  // stops without one is refused too.
  void end_line() {
    skip_blanks();
    if (rest_.empty() || rest_.front() != '\n') fail("a line has more values than it should");
    rest_.remove_prefix(1);
    ++line_;
  }
  double number() {
    const std::string_view w = word();
    double v = 0;
    const auto result = read_double(w.data(), w.data() + w.size(), v);
    // The whole word has to be used up: "4x" reads as 4 but leaves the x, and so is refused.
    if (result.error != std::errc() || result.end != w.data() + w.size())
      fail("'" + std::string(w) + "' is not a number");
    return v;
  }
  // The range check lets callers narrow the result to a byte, an enumerator or a size without
  // checking again. A number too big for long fails in from_chars.
  long integer(long low, long high) {
    const std::string_view w = word();
    long v = 0;
    const auto result = std::from_chars(w.data(), w.data() + w.size(), v);
    if (result.ec != std::errc() || result.ptr != w.data() + w.size() || v < low || v > high)
      fail("'" + std::string(w) + "' is not a whole number from " + std::to_string(low) + " to " +
           std::to_string(high));
    return v;
  }
  bool flag() { return integer(0, 1) == 1; }
  Colour colour() {
    Colour c;
    c.r = std::uint8_t(integer(0, 255));
    c.g = std::uint8_t(integer(0, 255));
    c.b = std::uint8_t(integer(0, 255));
    return c;
  }
  // Takes the "-" only where it stands alone, so the sign of a number such as -3 is left in place.
  // When it returns false, nothing but blanks has been consumed.
  bool none() {
    skip_blanks();
    if (!rest_.starts_with("- ") && !rest_.starts_with("-\n") && rest_ != "-") return false;
    rest_.remove_prefix(1);
    return true;
  }
  std::optional<Colour> maybe_colour() {
    if (none()) return std::nullopt;
    return colour();
  }
  std::optional<Stroke> maybe_stroke() {
    if (none()) return std::nullopt;
    Stroke s;
    s.colour = colour();
    s.width = number();
    // The count is checked before memory is taken for it: at most 1048576 dashes.
    s.dash.resize(std::size_t(integer(0, 1 << 20)));
    for (double& d : s.dash) d = number();
    return s;
  }
  // Reads the count, the colon and then exactly that many bytes, so blanks and line ends inside a
  // text are kept. For "3:a b" the count is 3 and the result "a b".
  std::string bytes() {
    skip_blanks();
    std::size_t n = 0;
    const auto result = std::from_chars(rest_.data(), rest_.data() + rest_.size(), n);
    // The test for the end of the text must come before the colon test, which reads the byte at
    // result.ptr.
    if (result.ec != std::errc() || result.ptr == rest_.data() + rest_.size() || *result.ptr != ':')
      fail("a text has no byte count");
    rest_.remove_prefix(std::size_t(result.ptr + 1 - rest_.data()));
    if (n > rest_.size()) fail("a text is cut short");
    std::string b(rest_.substr(0, n));
    rest_.remove_prefix(n);
    return b;
  }

  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("the drawing handed to the PNG program cannot be read: line " +
                             std::to_string(line_) + ": " + what);
  }

 private:
  void skip_blanks() {
    while (!rest_.empty() && rest_.front() == ' ') rest_.remove_prefix(1);
  }

  std::string_view rest_;
  // Counts the line ends taken by end_line(), not those inside a text, so messages give the
  // request's own line.
  int line_ = 1;
};

// The caller has already read the kind and reads the line end afterwards. An item with too many
// values is therefore caught by the caller's end_line().
Item read_item(RequestReader& in, std::string_view kind) {
  if (kind == "rect") {
    Rect r;
    r.x = in.number();
    r.y = in.number();
    r.width = in.number();
    r.height = in.number();
    r.fill = in.maybe_colour();
    r.stroke = in.maybe_stroke();
    return r;
  }
  if (kind == "line") {
    Polyline l;
    // Bounded before the points are allocated, at 16777216.
    l.points.resize(std::size_t(in.integer(0, 1 << 24)));
    for (Point& p : l.points) {
      p.x = in.number();
      p.y = in.number();
    }
    std::optional<Stroke> stroke = in.maybe_stroke();
    // A Polyline's stroke is not optional, unlike a Rect's, so the "-" that maybe_stroke() accepts
    // has to be refused here.
    if (!stroke) in.fail("a line has no stroke");
    l.stroke = std::move(*stroke);
    return l;
  }
  if (kind == "text") {
    Text t;
    t.at.x = in.number();
    t.at.y = in.number();
    t.size = in.number();
    t.anchor = Anchor(in.integer(0, 2));
    t.bold = in.flag();
    t.vertical = in.flag();
    t.colour = in.colour();
    t.text = in.bytes();
    return t;
  }
  if (kind == "marker") {
    Marker m;
    m.at.x = in.number();
    m.at.y = in.number();
    // The upper bound is hexagon, so a shape numbered after it would be refused until this line
    // names the new last one.
    m.shape = Shape(in.integer(0, int(Shape::hexagon)));
    m.r = in.number();
    m.colour = in.colour();
    m.hollow = in.flag();
    return m;
  }
  in.fail("unknown item '" + std::string(kind) + "'");
}

}  // namespace

std::string write_png_request(const Drawing& drawing, double scale, bool pdf) {
  RequestWriter out;
  out.word(kHeader);
  out.end_line();
  if (pdf) {
    out.word("format pdf");
    out.end_line();
  }
  out.word("scale");
  out.number(scale);
  out.end_line();
  out.word("size");
  out.number(drawing.width);
  out.number(drawing.height);
  out.end_line();
  for (const Item& item : drawing.items) {
    // Overload resolution picks the item() for the kind held, so a new kind of Item without an
    // overload does not compile.
    std::visit([&](const auto& x) { out.item(x); }, item);
    out.end_line();
  }
  out.word("end");
  out.end_line();
  // A member of a local is not moved on return by itself; without the move the whole request would
  // be copied.
  return std::move(out.text);
}

PngRequest read_png_request(std::string_view text) {
  RequestReader in(text);
  // The line end is part of the comparison, so "zelk-png 10" is refused. The three calls below
  // then step over the line already compared, which keeps the line count right.
  if (!text.starts_with(std::string(kHeader) + "\n")) in.fail("it does not start with the header");
  in.word();
  in.word();
  in.end_line();
  PngRequest request;
  // The format line is optional, so the word read here may already be "scale"; after a format line
  // the next word takes its place.
  std::string_view kind = in.word();
  if (kind == "format") {
    if (in.word() != "pdf") in.fail("the only format named is pdf");
    request.pdf = true;
    in.end_line();
    kind = in.word();
  }
  if (kind != "scale") in.fail("no scale");
  request.scale = in.number();
  in.end_line();
  if (in.word() != "size") in.fail("no size");
  request.drawing.width = in.number();
  request.drawing.height = in.number();
  in.end_line();
  // Only "end" leaves the loop. A request cut off between items fails in word() and is never taken
  // for a smaller drawing.
  for (;;) {
    const std::string_view kind = in.word();
    if (kind == "end") break;
    request.drawing.items.push_back(read_item(in, kind));
    in.end_line();
  }
  in.end_line();
  if (!in.at_end()) in.fail("there is more after its end");
  return request;
}

}  // namespace zelk::chart
