/*
 * Checks the folding in send through a printer that keeps its bytes in memory, then checks the
 * file printer against a real file in a scratch folder.
 */
#include "platform/printer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "platform/failure.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(Printer, FoldsLinesAtTheWidth) {
  struct Case {
    int width;
    std::string sent;
    std::string printed;
  };
  const std::string a80(80, 'a');
  // The expected text shows where the breaks go: 170 characters at width 80 come out as 80, 80 and
  // 10, with two breaks between them.
  const std::vector<Case> cases = {
      {80, a80 + "bc\r\n", a80 + "\r\nbc\r\n"},
      {80, a80 + "\r\n" + a80 + "\r\n", a80 + "\r\n" + a80 + "\r\n"},  // exactly full: no fold
      {80, std::string(170, 'x'),
       std::string(80, 'x') + "\r\n" + std::string(80, 'x') + "\r\n" + std::string(10, 'x')},
      {80, "\x0f\r\n" + a80 + "\x0c\r\n", "\x0f\r\n" + a80 + "\x0c\r\n"},  // control bytes
      {0, std::string(200, 'y') + "\r\n", std::string(200, 'y') + "\r\n"},
      {10, "0123456789abc\n12", "0123456789\r\nabc\n12"},
  };
  for (const Case& c : cases) {
    MemoryPrinter p;
    p.set_width(c.width);
    p.send(c.sent);
    EXPECT_EQ(p.bytes(), c.printed) << c.width << " " << c.sent;
  }
}

TEST(Printer, TheColumnCarriesAcrossSendsAndWidthChanges) {
  MemoryPrinter p;
  EXPECT_EQ(p.width(), 80);
  p.send(std::string(50, 'a'));
  // The column stands at 50, so 30 of these 40 characters fit before the break and 10 follow it.
  p.send(std::string(40, 'b'));
  EXPECT_EQ(p.bytes(), std::string(50, 'a') + std::string(30, 'b') + "\r\n" + std::string(10, 'b'));
  p.set_width(0);
  p.send(std::string(100, 'c'));
  // The earlier break sits at offset 80, so a search from 90 sees only what was sent at width 0.
  EXPECT_EQ(p.bytes().find("\r\n", 90), std::string::npos);
}

TEST(FilePrinter, AppendsToItsFile) {
  const test_support::TempFolder scratch("nuvir-printer");
  const fs::path& dir = scratch.path();
  std::ofstream(dir / "PRN", std::ios::binary) << "before\r\n";
  {
    FilePrinter p(dir / "PRN");
    p.send("one\r\n");
    p.send("two\r\n");
  }
  EXPECT_EQ(test_support::file_bytes(dir / "PRN"), "before\r\none\r\ntwo\r\n");

  // Constructing the printer opens nothing; the missing folder shows up only when send writes.
  FilePrinter missing(dir / "no-such-folder" / "PRN");
  try {
    missing.send("x");
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), 76);
  }
}

}  // namespace
}  // namespace platform
