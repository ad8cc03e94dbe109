// The files demographers hold, through zelk estimate: two rounds sorted by age group, rows
// outside 15-49, the spellings of tables and surveys, other dates, encodings and wrappers;
// each with its exit status and message, and its estimates those of the plain file.
#include <sys/stat.h>
#include <zlib.h>

#include <cmath>
#include <map>
#include <thread>

#include "batch/batch_test_support.h"

namespace zelk::analysis {
namespace {

using testing::csv_rows;
using testing::data_folder;
using testing::Process;
using testing::run_zelk;
using testing::TempFolder;

// In the order of the codes 1 to 7: the tests below find group g at kGroups[g - 1], and its row,
// when all seven follow the header, on line g + 1.
const char* const kGroups[7] = {"15-19", "20-24", "25-29", "30-34", "35-39", "40-44", "45-49"};
// The date takes two columns here, which is why a date is passed as one string with a comma in it
// ("7,1980"). Cases with a single date column bring their own header.
const std::string kHeader = "region,age_group,month,year,sex,women,ceb,dead\n";

// A row of Kayes (or `region`), women 1000, ceb 2000 and dead 200 of each group but the
// first, whose counts are smaller.
std::string row(const std::string& group, const std::string& date = "7,1980",
                const std::string& sex = "female", const std::string& region = "Kayes") {
  // The first group is known by its prefix, so that "15 - 19" gets the small counts too, while the
  // code "1" must match whole. Any other label, "10-14" and "Total" included, gets the larger
  // counts.
  return region + "," + group + "," + date + "," + sex + "," +
         (group.rfind("15", 0) == 0 || group == "1" ? "1000,400,30" : "1000,2000,200") + "\n";
}
std::string rows(const std::string& date = "7,1980", const std::string& sex = "female",
                 const std::string& region = "Kayes") {
  std::string text;
  for (const char* g : kGroups) text += row(g, date, sex, region);
  return text;
}

// The estimates of a run, each row without the population's number and message.
std::vector<std::map<std::string, std::string>> estimates(const std::string& out) {
  // The number and message belong to the run, not to the estimates: the second population of a
  // file is numbered 2 and could never equal the plain file's rows with that column left in.
  auto all = csv_rows(out);
  for (auto& r : all) {
    r.erase("population");
    r.erase("message");
  }
  return all;
}

// Each test has a fixture, and so a folder, of its own. Files are named to the command relative to
// that folder, which is why the expected messages begin with a bare "t.csv" or "kids.csv".
class HeldFiles : public ::testing::Test {
 protected:
  Process zelk(const std::string& file, const std::string& text,
               std::vector<std::string> options = {}) {
    folder.write(file, text);
    std::vector<std::string> args = {"estimate", "--tables", data_folder().string()};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(file);
    return run_zelk(args, folder);
  }
  TempFolder folder;
};

// Right for ASCII alone: each byte becomes a code unit by adding a zero high byte, after the
// little-endian mark. The braces matter, since std::string(c, '\0') would mean c copies of a zero
// byte.
std::string utf16le(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

// Goes through scratch.gz in the given folder and hands back the bytes, so that a test can store
// them under a name that does not tell they are compressed. The scratch file stays in the folder.
std::string gzipped(const TempFolder& folder, const std::string& text) {
  const std::string path = (folder.path() / "scratch.gz").string();
  gzFile file = gzopen(path.c_str(), "wb");
  gzwrite(file, text.data(), static_cast<unsigned>(text.size()));
  gzclose(file);
  return folder.read("scratch.gz");
}

TEST_F(HeldFiles, EachWithItsStatusAndMessageAndTheEstimatesOfThePlainFile) {
  const Process plain = zelk("plain.csv", kHeader + rows());
  ASSERT_EQ(plain.status, 0) << plain.err;
  const auto expected = estimates(plain.out);
  // The rows of one population: seven age groups, nine rows each. The second population of a file
  // therefore starts at row 63.
  ASSERT_EQ(expected.size(), 63u);
  std::string rounds;  // two rounds, sorted by age group
  // The rounds alternate line by line (15-19 of 1980, 15-19 of 1990, 20-24 of 1980, ...), so no
  // population's rows are adjacent and they must be gathered by their date.
  for (const char* g : kGroups) rounds += row(g, "7,1980") + row(g, "7,1990");
  std::string outside = row("10-14") + rows() + row("50-54") + row("Total");
  // Spaces around the hyphen, an en dash and the word "to"; the other four groups keep the plain
  // spelling.
  std::string spelt = row("15 - 19") + row("20\u201324") + row("25 to 29");
  for (int g = 3; g < 7; ++g) spelt += row(kGroups[g]);
  std::string codes;
  for (int g = 1; g <= 7; ++g) codes += row(std::to_string(g));
  TempFolder scratch;
  struct Case {
    const char* what;
    std::string header, text;
    int status;
    std::string err;   // standard error's first line
    std::size_t rows;  // of estimates, each that of the plain file (or its first 63)
  };
  // The dates all fall in July 1980, the month of the plain file: 0.55 of a year is 6.6 months,
  // within the seventh, and 967 is 80 * 12 + 7. The byte E9 followed by "y" is not valid UTF-8,
  // which makes the reader fall back. Cases whose whole file is encoded carry their header inside
  // the text and leave the header field empty. The binary text gives its length, 15, because a
  // plain literal would end at its first zero byte.
  const Case cases[] = {
      {"two rounds sorted by age group", kHeader, rounds, 0,
       "zelk: identifier columns: region (--id names them)", 126},
      {"10-14, 50-54 and total rows", kHeader, outside, 0,
       "zelk: t.csv: rows of age group 10-14 left out (outside 15-49), first on line 2", 63},
      {"age groups as tables write them", kHeader, spelt, 0, "zelk: identifier columns: region",
       63},
      {"age groups as codes 1-7", kHeader, codes, 0, "zelk: identifier columns: region", 63},
      {"sex as F", kHeader, rows("7,1980", "F"), 0, "zelk: identifier columns: region", 63},
      {"a decimal date", "region,age_group,date,sex,women,ceb,dead\n", rows("1980.55"), 0,
       "zelk: identifier columns: region", 63},
      {"a century-month code", "region,age_group,cmc,sex,women,ceb,dead\n", rows("967"), 0,
       "zelk: identifier columns: region", 63},
      {"year 19", kHeader, rows("7,19"), 1,
       "zelk: t.csv line 2, column year: \"19\" is not a year from 1900 to " +
           testing::next_year_text(),
       0},
      {"header only", kHeader, "", 1, "zelk: t.csv: no population", 0},
      {"Windows-1252", kHeader, rows("7,1980", "female", "K\xe9yes"), 0,
       "zelk: t.csv: not UTF-8 text; read as Windows-1252 (--encoding tells otherwise)", 63},
      {"UTF-16 with its mark", "", utf16le(kHeader + rows()), 0, "zelk: identifier columns: region",
       63},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + kHeader, rows(), 0,
       "zelk: identifier columns: region", 63},
      {"gzip", "", gzipped(scratch, kHeader + rows()), 0, "zelk: identifier columns: region", 63},
      {"binary", "", std::string("PK\x03\x04\0\0age_group", 15), 2,
       "zelk: t.csv: a binary file, not text (a CSV or a data set file)", 0},
  };
  for (const Case& c : cases) {
    const Process p = zelk("t.csv", c.header + c.text);
    EXPECT_EQ(p.status, c.status) << c.what << ": " << p.err;
    const std::string first = p.err.substr(0, p.err.find('\n'));
    // Compared as a prefix, so an expected text may stop before the part that does not matter,
    // such as the hint about --id.
    EXPECT_EQ(first.substr(0, c.err.size()), c.err) << c.what << ": " << p.err;
    const auto got = estimates(p.out);
    // Failed cases have no estimates to compare, though a failed population can still write a row
    // with its status.
    if (c.rows == 0) continue;
    ASSERT_EQ(got.size(), c.rows) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) {
      // With two rounds, rows 63 to 125 are held against the same 63 plain rows: equal counts give
      // equal estimates whatever the date.
      auto want = expected[i % 63];
      auto have = got[i];
      // These follow from the case's own region spelling and date, not from the counts, so they
      // are dropped on both sides before comparing.
      for (const char* column : {"region", "enumeration_date", "reference_date"}) {
        want.erase(column);
        have.erase(column);
      }
      EXPECT_EQ(have, want) << c.what << " row " << i;
    }
  }
}

// Rows left out are named in the population's message; two rounds keep their dates.
TEST_F(HeldFiles, WhatWasLeftOutAndWhoseResultItIs) {
  // The 50+ row bears the 1990 date, which ties it to that round; 1990 also comes first in the
  // file and so first in the output.
  const Process p = zelk("t.csv", kHeader + row("50+", "7,1990") + rows("7,1990") + rows("7,1980"));
  ASSERT_EQ(p.status, 0) << p.err;
  const auto out = csv_rows(p.out);
  ASSERT_EQ(out.size(), 126u);
  // Month 7 counts as its middle: 6.5 / 12 = 0.541666..., added to the year.
  EXPECT_EQ(out[0].at("enumeration_date"), "1990.5416666666667");
  EXPECT_EQ(out[63].at("enumeration_date"), "1980.5416666666667");
  // The expected text has 52 characters and up to 55 are compared, so the message has to end
  // there.
  EXPECT_EQ(out[0].at("message").substr(0, 55),
            "t.csv line 2: age group 50+ left out (outside 15-49)");
  EXPECT_EQ(out[63].at("message").find("left out"), std::string::npos);
  // A failed population's row keeps its sex and date: the two sexes' rows stay apart.
  const Process failed =
      zelk("f.csv", kHeader + rows("7,1980", "m", "Kayes") + rows("13,1980", "f", "Kayes"));
  // Month 13 fails the second population only. The first still gives its 63 rows and the failed
  // one adds a single row, 64 in all, while the exit status reports the failure.
  EXPECT_EQ(failed.status, 1);
  const auto f = csv_rows(failed.out);
  ASSERT_EQ(f.size(), 64u);
  EXPECT_EQ(f[63].at("status"), "error");
  EXPECT_EQ(f[63].at("sex"), "female");
  EXPECT_EQ(f[0].at("sex"), "male");
}

// A FIFO, as a process substitution gives, and a gzipped file known by its bytes alone.
TEST_F(HeldFiles, AFifoAndAGzippedFileOfAnyName) {
  const Process plain = zelk("plain.csv", kHeader + rows());
  // A name without .csv makes the command look at the content: the start is inflated and its first
  // line searched for an age group column.
  folder.write("regions.gz", gzipped(folder, kHeader + rows()));
  const Process gz =
      run_zelk({"estimate", "--tables", data_folder().string(), "regions.gz"}, folder);
  EXPECT_EQ(gz.status, 0) << gz.err;
  EXPECT_EQ(estimates(gz.out), estimates(plain.out));
  const std::string fifo = (folder.path() / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO to write blocks until a reader opens it, so the writer needs its own thread; in
  // this one, the command would never be started. The command must open the FIFO just once, since
  // bytes read from it cannot be read again.
  std::thread writer([&] {
    std::FILE* out = std::fopen(fifo.c_str(), "w");
    const std::string text = kHeader + rows();
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
  });
  const Process p = run_zelk({"estimate", "--tables", data_folder().string(), "fifo"}, folder);
  // Joined before the checks, as the thread uses this test's locals and a std::thread destroyed
  // unjoined ends the program.
  writer.join();
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(estimates(p.out), estimates(plain.out));
}

// A row of Kayes with its own counts.
std::string counted(const std::string& group, const std::string& counts) {
  // The region, date and sex are the defaults of row(), so that both kinds of row fall in one
  // population.
  return "Kayes," + group + ",7,1980,female," + counts + "\n";
}

TEST_F(HeldFiles, NoDeathsIsQZeroWithAnIntervalFromZero) {
  // Only the first group is without deaths, with 12 children, which the expected upper end below
  // rests on.
  std::string text = kHeader + counted("15-19", "40,12,0");
  for (int g = 1; g < 7; ++g) text += row(kGroups[g]);
  const Process p = zelk("zero.csv", text);
  ASSERT_EQ(p.status, 0) << p.err;
  for (const auto& r : csv_rows(p.out)) {
    if (r.at("age_group") != "15-19") {
      EXPECT_EQ(r.at("message").find("no deaths"), std::string::npos);
      continue;
    }
    // k turns the proportion dead into q, so the bound on the proportion is scaled by it too: 1 -
    // 0.025^(1/12) is about 0.265, and q_upper about 0.265 k.
    const double k = std::stod(r.at("k"));
    EXPECT_EQ(r.at("q"), "0") << r.at("family");
    EXPECT_EQ(r.at("q_se"), "") << r.at("family");
    EXPECT_EQ(r.at("q_lower"), "0") << r.at("family");
    // The exact upper end of 0 deaths in 12: 1 - 0.025^(1/12), times k.
    EXPECT_NEAR(std::stod(r.at("q_upper")), k * (1 - std::pow(0.025, 1.0 / 12)), 1e-12);
    // The note has to open the message, with another one after it.
    EXPECT_EQ(r.at("message").rfind("no deaths; ", 0), 0u) << r.at("message");
  }
  // What is an empty field in the CSV is null in JSON, while the zeros stay numbers.
  const Process json = zelk("zero.csv", text, {"--format", "json"});
  EXPECT_NE(json.out.find("\"q\":0,\"q_se\":null,\"q_lower\":0,"), std::string::npos);
}

TEST_F(HeldFiles, AnAgeGroupWithoutChildrenHasNoEstimateOfItsOwn) {
  struct Case {
    const char* what;
    int childless;  // 1..7
    int status;
    const char* message;  // of the population, or of the childless group's rows
  };
  // Only P2 and P3 are divisors, in P1/P2 and P2/P3, so a zero there fails the whole population. A
  // zero in 15-19 or 40-44 costs that group's own estimate and no other.
  const Case cases[] = {
      {"15-19", 1, 0, "no children ever born in age group 15-19: no estimate of its own"},
      {"40-44", 6, 0, "no children ever born in age group 40-44: no estimate of its own"},
      {"20-24", 2, 1,
       "kids.csv line 3: no children ever born in age group 20-24, so the ratio P1/P2 would "
       "divide by 0"},
      {"25-29", 3, 1,
       "kids.csv line 4: no children ever born in age group 25-29, so the ratio P2/P3 would "
       "divide by 0"},
  };
  for (const Case& c : cases) {
    std::string text = kHeader;
    for (int g = 1; g <= 7; ++g)
      text += g == c.childless ? counted(kGroups[g - 1], "1000,0,0") : row(kGroups[g - 1]);
    const Process p = zelk("kids.csv", text);
    EXPECT_EQ(p.status, c.status) << c.what << ": " << p.err;
    const auto all = csv_rows(p.out);
    if (c.status == 1) {
      // One row stands for the failed population in place of its 63.
      ASSERT_EQ(all.size(), 1u) << c.what;
      EXPECT_EQ(all[0].at("message"), c.message);
      continue;
    }
    ASSERT_EQ(all.size(), 63u) << c.what;
    for (const auto& r : all) {
      const bool own = r.at("age_group") == kGroups[c.childless - 1];
      // An equality of two truths: the childless group's rows must have this status and no other
      // group's may.
      EXPECT_EQ(r.at("status") == "no_estimate", own) << c.what;
      if (own) {
        EXPECT_EQ(r.at("message"), c.message);
        EXPECT_EQ(r.at("P"), "0");
        EXPECT_EQ(r.at("q"), "");
        EXPECT_EQ(r.at("q_se"), "");
      } else {
        EXPECT_FALSE(r.at("q").empty()) << c.what;
        EXPECT_FALSE(r.at("q_se").empty()) << c.what;
      }
    }
    // The ratio P1/P2 of 0 enters every multiplier: 20-24's k is not the plain file's.
    if (c.childless == 1) {
      // Row 1 is 20-24 of the first family. In the plain file P1/P2 is 0.4 / 2 = 0.2; here it is
      // 0.
      const Process plain = zelk("plain.csv", kHeader + rows());
      EXPECT_NE(csv_rows(plain.out)[1].at("k"), all[1].at("k"));
    }
  }
}

TEST_F(HeldFiles, TheSummarySaysWhatItRestsOn) {
  struct Case {
    const char* groups;
    const char* family;
    const char* status;
    bool range;
  };
  // 40-44 without children: a mean of 30-34..45-49 rests on three of four groups.
  const Case cases[] = {{"20-24..35-39", "WEST", "ok", true},
                        {"30-34..45-49", "WEST", "partial", true},
                        {"30-34..45-49", "NORTH", "partial", true}};
  // One file serves the three cases; only the range of groups given to --groups changes, and
  // 20-24..35-39 leaves the childless group out of the mean.
  std::string text = kHeader;
  for (int g = 1; g <= 7; ++g) text += g == 6 ? counted("40-44", "1000,0,0") : row(kGroups[g - 1]);
  for (const Case& c : cases) {
    const Process p = zelk("sum.csv", text, {"--summary", "--groups", c.groups});
    ASSERT_EQ(p.status, 0) << p.err;
    for (const auto& r : csv_rows(p.out)) {
      if (r.at("family") != c.family) continue;
      EXPECT_EQ(r.at("status"), c.status) << c.groups;
      EXPECT_EQ(r.at("system_q5_min").empty(), !c.range) << c.groups;
      // A partial summary must name the group it went without, and why.
      if (std::string(c.status) == "partial") {
        EXPECT_NE(r.at("message").find("40-44 (no children)"), std::string::npos);
      }
    }
  }
}

TEST_F(HeldFiles, AnUntitledReportIsHeadedByItsIdentifiersAndSex) {
  struct Case {
    std::string text;
    const char* heading;
  };
  // The accented name checks that the report carries it through as UTF-8, byte for byte.
  const Case cases[] = {
      {kHeader + rows("7,1980", "male"), "INPUT DATA FOR Kayes, males"},
      {kHeader + rows("7,1980", "female", "Ségou"), "INPUT DATA FOR Ségou, females"},
  };
  for (const Case& c : cases) {
    const Process p = zelk("heads.csv", c.text, {"--format", "report"});
    ASSERT_EQ(p.status, 0) << p.err;
    // The line end and indent before the heading, and the spaces after it, make this match the
    // whole heading and not a part of a longer one.
    EXPECT_NE(p.out.find("\r\n         " + std::string(c.heading) + "   "), std::string::npos)
        << c.heading;
  }
}

}  // namespace
}  // namespace zelk::analysis
