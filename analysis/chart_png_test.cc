// The PNG path: zelk hands the drawing to its PNG program as text, and the program's PNG is
// the one cairo draws in this process from the same drawing.
#include "analysis/chart_png.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "analysis/chart.h"

namespace zelk::chart {
namespace {

// Every kind of item with the fields the PNG shows, texts that need their byte count (a line
// end, a blank at the end, bytes that are not UTF-8) and numbers that only read back exactly
// in full.
Drawing every_item() {
  Drawing d;
  d.width = 321.25;
  d.height = 200.1;
  Rect background;
  background.width = d.width;
  background.height = d.height;
  background.fill = Colour{255, 255, 255};
  d.items.push_back(background);
  Rect frame;
  frame.x = 10.5;
  frame.y = 20.25;
  frame.width = 300;
  frame.height = 150.0 / 3;
  frame.stroke = Stroke{{1, 2, 3}, 0.8, {}};
  d.items.push_back(frame);
  Polyline series;
  series.points = {{10, 20}, {100.1, 0.1 + 0.2}, {-3, 1e-9}};
  series.stroke = Stroke{{200, 10, 20}, 1.5, {4, 2.5}};
  d.items.push_back(series);
  Text title;
  title.at = {160, 15};
  title.text = "Title & \"more\"\nsecond line \xFF ";
  title.size = 14;
  title.anchor = Anchor::middle;
  title.bold = true;
  d.items.push_back(title);
  Text empty;
  empty.at = {12, 100};
  empty.anchor = Anchor::end;
  empty.vertical = true;
  empty.colour = {9, 9, 9};
  d.items.push_back(empty);
  for (int shape = 0; shape <= int(Shape::hexagon); ++shape) {
    Marker m;
    m.at = {30.0 + 20 * shape, 120};
    m.shape = Shape(shape);
    m.r = 4.5;
    m.colour = {30, 60, 90};
    m.hollow = shape % 2 == 1;
    d.items.push_back(m);
  }
  return d;
}

TEST(PngRequest, ReadsBackWhatThePngShows) {
  const Drawing d = every_item();
  const PngRequest back = read_png_request(write_png_request(d, 2.5));
  EXPECT_EQ(back.scale, 2.5);
  EXPECT_EQ(back.drawing.width, d.width);
  EXPECT_EQ(back.drawing.height, d.height);
  ASSERT_EQ(back.drawing.items.size(), d.items.size());
  // What the PNG shows is the same: the request of the read drawing is the same text.
  EXPECT_EQ(write_png_request(back.drawing, 2.5), write_png_request(d, 2.5));
  const auto& text = std::get<Text>(back.drawing.items[3]);
  EXPECT_EQ(text.text, "Title & \"more\"\nsecond line \xFF ");
  EXPECT_EQ(text.anchor, Anchor::middle);
  EXPECT_TRUE(text.bold);
  const auto& line = std::get<Polyline>(back.drawing.items[2]);
  EXPECT_EQ(line.points[1].y, 0.1 + 0.2);
  EXPECT_EQ(line.stroke.dash, (std::vector<double>{4, 2.5}));
  EXPECT_FALSE(std::get<Rect>(back.drawing.items[1]).fill.has_value());
  EXPECT_EQ(std::get<Marker>(back.drawing.items.back()).shape, Shape::hexagon);
}

TEST(PngRequest, APdfIsAskedForOnALineOfItsOwn) {
  const Drawing d = every_item();
  EXPECT_FALSE(read_png_request(write_png_request(d, 2)).pdf);
  const std::string pdf = write_png_request(d, 1, true);
  EXPECT_TRUE(pdf.starts_with("zelk-png 1\nformat pdf\nscale 1\n"));
  const PngRequest back = read_png_request(pdf);
  EXPECT_TRUE(back.pdf);
  EXPECT_EQ(write_png_request(back.drawing, 1, true), pdf);
  EXPECT_TRUE(cairo_pdf(back.drawing).starts_with("%PDF-"));
}

TEST(PngRequest, RefusesTextItCannotRead) {
  const std::string good = write_png_request(every_item(), 2);
  const std::size_t text_at = good.find("\ntext ") + 1;
  const std::string cases[] = {
      "",
      "zelk-png 2\n" + good.substr(good.find('\n') + 1),
      good.substr(0, good.size() - 4),  // no end
      "zelk-png 1\nformat gif\n" + good.substr(good.find('\n') + 1),
      "zelk-png 1\nformat pdf\n",
      good + "rect 0 0 1 1 - -\n",  // more after the end
      good.substr(0, text_at) + "circle 1 2\n" + good.substr(text_at),
      good.substr(0, text_at) + "text 1 2 12 3 0 0 0 0 0 0:\n" + good.substr(text_at),
      good.substr(0, text_at) + "text 1 2 12 0 0 0 0 0 0 999999:ab\n" + good.substr(text_at),
      good.substr(0, text_at) + "marker 1 2 0 x 0 0 0 0\n" + good.substr(text_at),
      good.substr(0, text_at) + "marker 1 2 0 4 0 0 256 0\n" + good.substr(text_at),
      good.substr(0, text_at) + "marker 1 2 0 4 0 0 0 0 7\n" + good.substr(text_at),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    EXPECT_THROW(read_png_request(text), std::runtime_error);
  }
}

// Through the PNG program (found beside this test as beside zelk), byte for byte what cairo
// draws here.
TEST(PngProgram, DrawsWhatCairoDrawsInProcess) {
  const Drawing d = every_item();
  EXPECT_EQ(write_png(d, 2), cairo_png(d, 2));
  EXPECT_EQ(write_png(d, 1), cairo_png(d, 1));
}

TEST(PngProgram, ItsFailureIsTheMessage) {
  Drawing d = every_item();
  d.width = 40000;
  try {
    write_png(d, 1);
    ADD_FAILURE() << "a PNG wider than cairo draws";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("the chart is too large for a PNG"), std::string::npos)
        << error.what();
  }
}

// A zelk copied where no PNG program is beside it (drive C of a machine folder) says so, and
// writes nothing; its SVG is unchanged.
TEST(PngProgram, AZelkWithoutItSaysSoAndWritesNothing) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("zelk-png-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "bin");
  fs::copy_file(ZELK_PROGRAM, folder / "bin" / "zelk");
  for (const std::string format : {"png", "pdf"}) {
    const std::string run = "cd '" + folder.string() + "' && bin/zelk chart --tables '" +
                            ZELK_DATA + "' -o chart." + format + " '" + ZELK_DATA +
                            "/regions.csv' 2>err";
    const int status = std::system(run.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::ifstream err(folder / "err");
    const std::string message{std::istreambuf_iterator<char>(err), {}};
    const std::string named = format == "png" ? "PNG" : "PDF";
    EXPECT_NE(
        message.find("cannot draw the " + named + ": the program that draws it, " +
                     folder.string() + "/libexec/nuvir/zelk-png, is missing (write SVG instead)"),
        std::string::npos)
        << message;
    EXPECT_FALSE(fs::exists(folder / ("chart." + format)));
  }
  const std::string svg = "cd '" + folder.string() + "' && bin/zelk chart --tables '" + ZELK_DATA +
                          "' -o chart.svg '" + ZELK_DATA + "/regions.csv'";
  EXPECT_EQ(std::system(svg.c_str()), 0);
  EXPECT_TRUE(fs::exists(folder / "chart.svg"));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace zelk::chart
