// The drawing rendered by cairo into PNG bytes.
#include "analysis/chart_png.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace zelk::chart {

namespace {

constexpr const char* kFont = "DejaVu Sans";

void set_colour(cairo_t* cr, Colour c) {
  cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

void set_stroke(cairo_t* cr, const Stroke& s) {
  set_colour(cr, s.colour);
  cairo_set_line_width(cr, s.width);
  // The dash pattern stays in the cairo context between strokes, so a solid line has to clear it.
  // A count of zero does that.
  cairo_set_dash(cr, s.dash.empty() ? nullptr : s.dash.data(), int(s.dash.size()), 0);
}

void draw(cairo_t* cr, const Rect& r) {
  cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  if (r.fill) {
    set_colour(cr, *r.fill);
    // Filling with preserve keeps the path for the outline. Either part may be absent, so the path
    // is dropped explicitly at the end, or it would join the next shape.
    cairo_fill_preserve(cr);
  }
  if (r.stroke) {
    set_stroke(cr, *r.stroke);
    cairo_stroke_preserve(cr);
  }
  cairo_new_path(cr);
}

void draw(cairo_t* cr, const Polyline& l) {
  cairo_new_path(cr);
  // With no current point, the first cairo_line_to acts as a move, so the path must be empty
  // before the loop.
  for (const Point& p : l.points) cairo_line_to(cr, p.x, p.y);
  set_stroke(cr, l.stroke);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

void draw(cairo_t* cr, const Text& t) {
  // Invalid UTF-8 would put the context into an error state that lasts, and nothing after it would
  // be drawn.
  const std::string s = clean_utf8(t.text);
  cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL,
                         t.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, t.size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, s.c_str(), &extents);
  // The text is moved back along its baseline by none, half or all of its advance: a
  // middle-anchored text 40 wide starts 20 before its anchor. The font and size must be set before
  // measuring.
  const double shift = t.anchor == Anchor::start    ? 0
                       : t.anchor == Anchor::middle ? extents.x_advance / 2
                                                    : extents.x_advance;
  cairo_save(cr);
  // Moving the origin to the anchor first makes the rotation turn about it. Vertical text then
  // reads upwards, and the same shift works along the turned baseline.
  cairo_translate(cr, t.at.x, t.at.y);
  if (t.vertical) cairo_rotate(cr, -M_PI / 2);
  cairo_move_to(cr, -shift, 0);
  set_colour(cr, t.colour);
  cairo_show_text(cr, s.c_str());
  cairo_new_path(cr);  // showing text leaves a current point
  cairo_restore(cr);
}

void draw(cairo_t* cr, const Marker& m) {
  const std::vector<Point> corners = shape_outline(m.shape, m.r);
  cairo_new_path(cr);
  // A shape without corners is a circle; otherwise the corners are offsets from the marker's
  // centre.
  if (corners.empty()) {
    cairo_arc(cr, m.at.x, m.at.y, m.r, 0, 2 * M_PI);
  } else {
    for (const Point& p : corners) cairo_line_to(cr, m.at.x + p.x, m.at.y + p.y);
  }
  cairo_close_path(cr);
  // A hollow marker is filled with white rather than left open, so lines drawn earlier do not show
  // through. Its outline keeps the colour.
  if (m.hollow)
    cairo_set_source_rgb(cr, 1, 1, 1);
  else
    set_colour(cr, m.colour);
  cairo_fill_preserve(cr);
  set_stroke(cr, {m.colour, 1.3, {}});
  cairo_stroke(cr);
}

// Cairo hands over the output in pieces, and each is added to the string passed as closure.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void draw_items(cairo_t* cr, const Drawing& d) {
  // Items are drawn in order, later ones over earlier ones. Each type an item can hold needs its
  // own draw overload.
  for (const Item& item : d.items) std::visit([&](const auto& x) { draw(cr, x); }, item);
  // Cairo errors stick to the context, so one check after the loop catches a failure in any item,
  // or in creating the surface or context.
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("cannot draw the chart: ") +
                             cairo_status_to_string(cairo_status(cr)));
}

std::string render_pdf(const Drawing& d) {
  // 72 points against 96 pixels to the inch: a drawing 800 wide becomes a page of 600 points.
  constexpr double kPointsPerPixel = 0.75;
  // Declared before the surface so that it outlives it, since cairo may still write to it while
  // the surface is being destroyed.
  std::string bytes;
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_pdf_surface_create_for_stream(append, &bytes, d.width * kPointsPerPixel,
                                          d.height * kPointsPerPixel),
      cairo_surface_destroy);
  {
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()),
                                                          cairo_destroy);
    cairo_scale(cr.get(), kPointsPerPixel, kPointsPerPixel);
    draw_items(cr.get(), d);
  }
  // The document is complete only once its surface is finished.
  cairo_surface_finish(surface.get());
  if (const cairo_status_t status = cairo_surface_status(surface.get());
      status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("cannot write the PDF: ") +
                             cairo_status_to_string(status));
  return bytes;
}

std::string render_png(const Drawing& d, double scale) {
  // Rounding up keeps a fractional last pixel: 800.5 at scale 2 gives 1601. The limit is tested on
  // the doubles, before they are narrowed to int.
  const double width_px = std::ceil(d.width * scale), height_px = std::ceil(d.height * scale);
  constexpr double kLargest = 32767;  // cairo's limit for an image
  if (width_px > kLargest || height_px > kLargest)
    throw std::runtime_error("the chart is too large for a PNG (" + std::to_string(int(width_px)) +
                             " x " + std::to_string(int(height_px)) +
                             " pixels, at most 32767 each): draw fewer populations, or write SVG");
  const int width = int(width_px), height = int(height_px);
  // This format has no transparency and starts out black, so the background is whatever the items
  // paint.
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy);
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
  cairo_scale(cr.get(), scale, scale);
  draw_items(cr.get(), d);
  cairo_surface_flush(surface.get());
  std::string bytes;
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface.get(), append, &bytes);
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("cannot write the PNG: ") +
                             cairo_status_to_string(status));
  return bytes;
}

}  // namespace

namespace {

// cairo and fontconfig keep their font caches for the life of the process; a chart is drawn
// once, so they are handed back once its surface is gone (which also keeps leak checkers
// quiet).
struct HandBackCaches {
  // Resetting cairo requires that no cairo object is still alive in the process. Cairo goes first
  // because its font caches hold fontconfig objects.
  ~HandBackCaches() {
    cairo_debug_reset_static_data();
    FcFini();
  }
};

}  // namespace

std::string cairo_pdf(const Drawing& d) {
  // Destroyed after render_pdf has returned or thrown, when the surface and context local to it
  // are already gone.
  const HandBackCaches hand_back;
  return render_pdf(d);
}

std::string cairo_png(const Drawing& d, double scale) {
  const HandBackCaches hand_back;
  return render_png(d, scale);
}

}  // namespace zelk::chart
