#include "batch/csv.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "engine/folder_test_support.h"

namespace zelk::analysis {
namespace {

using zelk::testing::TempFolder;

// What one read gave. Names and populations taken before a FileError stay in place beside its
// text, so a test that expects a good read checks file_error first.
struct Read {
  std::vector<std::string> names;
  std::vector<Population> populations;
  std::string file_error;  // empty: none
};

Read read_csv(const std::string& text) {
  TempFolder folder;
  folder.write("t.csv", text);
  const int fd = ::open((folder.path() / "t.csv").c_str(), O_RDONLY);
  Read r;
  try {
    // Built inside the try, so that errors thrown here or by next() end up in file_error alike.
    // The bare name, not the temporary path, goes into the messages. The reader is gone before the
    // descriptor is closed.
    CsvPopulations csv(fd, "t.csv");
    r.names = csv.identifier_names();
    Population p;
    while (csv.next(p)) r.populations.push_back(std::move(p));
  } catch (const FileError& e) {
    r.file_error = e.what();
  }
  ::close(fd);
  return r;
}

const char* const kGroups[7] = {"15-19", "20-24", "25-29", "30-34", "35-39", "40-44", "45-49"};

// The seven rows of a population of data type 1: `id` then the age group, then `rest`.
std::string rows(const std::string& id, const std::string& rest = "7,1980,3,1000,500,450") {
  // Both arguments go in as raw CSV: an `id` with a comma or line end must bring its own quotes,
  // and `rest` must fill the header's columns after age_group, in their order.
  std::string text;
  for (const char* g : kGroups) text += id + "," + g + "," + rest + "\n";
  return text;
}

const std::string kHeader = "region,age_group,month,year,sex,women,ceb,surviving\n";

// Faults that end the whole read, as opposed to those kept within one population. The full message
// is compared, so wording, line and column number are all pinned.
TEST(CsvReader, FileErrors) {
  struct Case {
    const char* what;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"empty file", "", "t.csv: no header line"},
      {"no age_group", "region,month,year,sex,women,ceb,surviving\n",
       "t.csv: the header has no column age_group"},
      {"no sex", "age_group,month,year,women,ceb,surviving\n",
       "t.csv: the header has no column sex"},
      {"data columns of no data type", "age_group,month,year,sex,women,ceb\n",
       "t.csv: the data columns fit no data type; a CSV needs the columns women, ceb, "
       "surviving (1), women, ceb, dead (2), women, surviving, dead (3), parity, "
       "proportion_dead (4) or parity, average_surviving (5)"},
      {"a column twice", "age_group,Month,month,year,sex,parity,proportion_dead\n",
       "t.csv line 1: the column \"month\" is named twice"},
      {"an identifier twice", "Region,REGION,age_group,month,year,sex,parity,proportion_dead\n",
       "t.csv line 1: the column \"REGION\" is named twice"},
      {"an identifier named like an output column",
       "level,age_group,month,year,sex,parity,proportion_dead\n",
       "t.csv line 1: the identifier column \"level\" has the name of an output column; rename "
       "it"},
      {"a column without a name", "region,,age_group,month,year,sex,parity,proportion_dead\n",
       "t.csv line 1: column 2 has no name"},
      {"row names, then a column without a name",
       "\"\",region,,age_group,month,year,sex,parity,proportion_dead\n",
       "t.csv line 1: column 3 has no name"},
      {"a row with a field too many", kHeader + rows("North") + "South,15-19,7,1980,3,1,2,3,4\n",
       "t.csv line 9: 9 fields where the header has 8"},
      {"a quote left open", kHeader + "\"North,15-19,7,1980,3,1000,500,450\n",
       "t.csv line 2: a quoted field is not closed"},
      {"text after a closing quote", kHeader + "\"North\"x,15-19,7,1980,3,1000,500,450\n",
       "t.csv line 2: text after the closing quote of a field"},
      {"not UTF-8 after UTF-8 text",
       kHeader + "S\xc3\xbc"
                 "d,15-19,7,1980,3,1000,500,450\nNord\xe9,15-19,7,1980,3,1000,500,450\n",
       "t.csv line 3: field 1 is not UTF-8 text"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_csv(c.text).file_error, c.error) << c.what;
}

TEST(CsvReader, ProblemsOfOnePopulation) {
  struct Case {
    const char* what;
    std::string rows;  // of the population "Bad", between two good ones
    std::string problem;
  };
  std::string missing = rows("Bad");
  missing.erase(missing.rfind("Bad,45-49"));
  std::string repeated = rows("Bad");
  repeated.insert(repeated.find("Bad,25-29"), "Bad,20-24,7,1980,3,1000,500,450\n");
  const Case cases[] = {
      {"a missing age group", missing, "t.csv lines 9-14: the age group 45-49 is missing"},
      {"two missing age groups",
       "Bad,15-19,7,1980,3,1000,500,450\n"
       "Bad,20-24,7,1980,3,1000,500,450\n"
       "Bad,25-29,7,1980,3,1000,500,450\n"
       "Bad,30-34,7,1980,3,1000,500,450\n"
       "Bad,40-44,7,1980,3,1000,500,450\n",
       "t.csv lines 9-13: the age groups 35-39, 45-49 are missing"},
      {"a repeated age group", repeated,
       "t.csv line 11: age group 20-24 is given again (first on line 10)"},
      {"an unknown age group", "Bad,15-24,7,1980,3,1000,500,450\n" + rows("Bad"),
       "t.csv line 9, column age_group: \"15-24\" is not an age group of 15-19, 20-24, ..., "
       "45-49 (or codes 1-7 on every row)"},
      {"a number that does not read", rows("Bad", "7,1980,3,1000,5x0,450"),
       "t.csv line 9, column ceb: \"5x0\" is not a number"},
      {"a month that is not whole", rows("Bad", "7.5,1980,3,1000,500,450"),
       "t.csv line 9, column month: \"7.5\" is not a whole number"},
      {"a sex that is none", rows("Bad", "7,1980,boys,1000,500,450"),
       "t.csv line 9, column sex: \"boys\" is not a sex: 1, 2, 3, male, female or both"},
      {"a row without the month", rows("Bad", ",1980,3,1000,500,450"),
       "t.csv line 9, column month: no value"},
      {"a data column left empty", rows("Bad", "7,1980,3,1000,,450"),
       "t.csv line 9, column ceb: no value"},
  };
  for (const Case& c : cases) {
    const Read r = read_csv(kHeader + rows("North") + c.rows + rows("South"));
    ASSERT_EQ(r.file_error, "") << c.what;
    // Output follows the order of first rows: a Bad population short of an age group has no
    // seventh group to end it, yet it must still come before South.
    ASSERT_EQ(r.populations.size(), 3u) << c.what;
    EXPECT_EQ(r.populations[0].problem, "") << c.what;
    EXPECT_EQ(r.populations[1].identifiers, std::vector<std::string>{"Bad"}) << c.what;
    EXPECT_EQ(r.populations[1].problem, c.problem) << c.what;
    EXPECT_EQ(r.populations[1].reading.outcome, DataSetReading::Outcome::unreadable) << c.what;
    EXPECT_EQ(r.populations[2].problem, "") << c.what;
  }
}

TEST(CsvReader, DataTypesByTheColumnsFilled) {
  // The header has the data columns of all five types, so the type can be told only from the cells
  // that hold a value. With no identifier column, the seven rows form one population.
  const std::string header =
      "age_group,month,year,sex,women,ceb,surviving,dead,parity,"
      "proportion_dead,average_surviving\n";
  struct Case {
    const char* what;
    std::string data;  // the seven data columns
    int data_type;     // 0: a problem
    std::string problem;
  };
  const Case cases[] = {
      {"1", "1000,500,450,,,,", 1, ""},
      {"2", "1000,500,,50,,,", 2, ""},
      {"3", "1000,,450,50,,,", 3, ""},
      {"4", ",,,,0.5,0.1,", 4, ""},
      {"5", ",,,,0.5,,0.45", 5, ""},
      {"two types in one row", "1000,500,450,50,,,", 0,
       "t.csv line 2: the data columns filled (women, ceb, surviving, dead) are those of more "
       "than one data type; fill the columns of one"},
      {"none", ",,,,,,", 0, "t.csv line 2: no data column is filled"},
  };
  for (const Case& c : cases) {
    std::string text = header;
    for (const char* g : kGroups) text += std::string(g) + ",7,1980,3," + c.data + "\n";
    const Read r = read_csv(text);
    ASSERT_EQ(r.populations.size(), 1u) << c.what;
    const Population& p = r.populations[0];
    if (c.data_type > 0) {
      EXPECT_EQ(p.problem, "") << c.what;
      EXPECT_EQ(p.data.data_type, c.data_type) << c.what;
    } else {
      // Just the start is compared, cut to the expected length, since the message may go on. An
      // empty problem stays empty here and fails the check.
      EXPECT_EQ(p.problem.substr(0, c.problem.size()), c.problem) << c.what;
    }
  }
  // Rows of one population with the columns of two data types.
  std::string text = header;
  for (int i = 0; i < 7; ++i)
    text += std::string(kGroups[i]) + ",7,1980,3," + (i < 3 ? "1000,500,450,,,," : ",,,,0.5,0.1,") +
            "\n";
  EXPECT_EQ(read_csv(text).populations[0].problem,
            "t.csv line 5: data columns of data type 4 (parity, proportion_dead), where line 2 "
            "of the same population has data type 1 (women, ceb, surviving)");
}

TEST(CsvReader, ValuesOfAPopulation) {
  const std::string text =
      "\xEF\xBB\xBFMean_Age,TITLE,AGE_GROUP,Month,Year,Sex,Parity,Proportion_Dead,region\r\n"
      ",,15-19,11,1990,2,0.18,0.052,A\r\n"
      " 26.5 ,\"A \"\"TITLE\"\", WITH COMMAS\",20-24,11,1990,Female,1.05,0.061,A\r\n"
      ",,25-29,11,1990,2,2.21,0.069,A\r\n"
      ",,30-34,11,1990,2,3.22,0.077,A\r\n"
      ",,35-39,11,1990,2,4.02,0.089,A\r\n"
      ",,40-44,11,1990,2,4.65,0.102,A\r\n"
      ",,45-49,11,1990,2,5.01,+1.2e-1,A\r\n";
  const Read r = read_csv(text);
  ASSERT_EQ(r.file_error, "");
  EXPECT_EQ(r.names, std::vector<std::string>{"region"});
  ASSERT_EQ(r.populations.size(), 1u);
  const Population& p = r.populations[0];
  EXPECT_EQ(p.problem, "");
  EXPECT_EQ(p.where, "t.csv lines 2-8");
  EXPECT_EQ(p.data.title, "A \"TITLE\", WITH COMMAS");
  EXPECT_EQ(p.data.month, 11);
  EXPECT_EQ(p.data.year, 1990);
  EXPECT_EQ(p.data.sex, 2);
  EXPECT_EQ(p.data.mean_age, 26.5);
  EXPECT_EQ(p.data.data_type, 4);
  EXPECT_EQ(p.data.first_row[1], 1.05);
  // The 45-49 row's "+1.2e-1": sign and exponent are read, and the exact comparison holds because
  // both spellings give the same double.
  EXPECT_EQ(p.data.second_row[6], 0.12);
  EXPECT_EQ(p.reading.outcome, DataSetReading::Outcome::whole);
}

TEST(CsvReader, IdentifiersAndGrouping) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> populations;  // identifiers, in output order
  };
  // Each age group lists the three populations in turn, so all three are open at once. Two share
  // North and differ in area, so the whole set of identifiers has to be the key.
  std::string interleaved = "region,area,age_group,month,year,sex,women,ceb,surviving\n";
  for (const char* g : kGroups)
    for (const char* who : {"North,urban", "South,urban", "North,rural"})
      interleaved += std::string(who) + "," + g + ",7,1980,3,1000,500,450\n";
  const std::string quoted_header = "region,age_group,month,year,sex,women,ceb,surviving\n";
  // An empty identifier is a value of its own, not a fault. A quoted line end stays within its
  // field, and blank lines are skipped, even before the first row. Without identifier columns
  // there is one population with an empty list of identifiers.
  const Case cases[] = {
      {"rows not adjacent",
       interleaved,
       {"region", "area"},
       {{"North", "urban"}, {"South", "urban"}, {"North", "rural"}}},
      {"a quoted comma and an empty identifier",
       quoted_header + rows("\"North, upper\"") + rows("") + rows("North"),
       {"region"},
       {{"North, upper"}, {""}, {"North"}}},
      {"a quoted line end", quoted_header + rows("\"two\nlines\""), {"region"}, {{"two\nlines"}}},
      {"no identifier column",
       "age_group,month,year,sex,women,ceb,surviving\n" +
           [] {
             std::string t;
             for (const char* g : kGroups) t += std::string(g) + ",7,1980,3,1000,500,450\n";
             return t;
           }(),
       {},
       {{}}},
      {"blank lines and CR LF ends",
       "region,age_group,month,year,sex,women,ceb,surviving\r\n\r\n" + rows("East") + "\n\n",
       {"region"},
       {{"East"}}},
  };
  for (const Case& c : cases) {
    const Read r = read_csv(c.text);
    ASSERT_EQ(r.file_error, "") << c.what;
    EXPECT_EQ(r.names, c.names) << c.what;
    ASSERT_EQ(r.populations.size(), c.populations.size()) << c.what;
    for (std::size_t i = 0; i < r.populations.size(); ++i) {
      EXPECT_EQ(r.populations[i].problem, "") << c.what << " " << i;
      EXPECT_EQ(r.populations[i].identifiers, c.populations[i]) << c.what << " " << i;
    }
  }
}

// Memory holds only the populations still open: with sorted rows, one at a time. Rows of a
// population's identifiers after its seventh age group start a new one.
TEST(CsvReader, APopulationEndsWithItsSeventhAgeGroup) {
  const Read r = read_csv(kHeader + rows("North") + "North,15-19,7,1980,3,1000,500,450\n");
  ASSERT_EQ(r.populations.size(), 2u);
  EXPECT_EQ(r.populations[0].problem, "");
  EXPECT_EQ(r.populations[1].problem.substr(0, 35), "t.csv line 9: the age groups 20-24,");
}

TEST(CsvReader, Numbers) {
  struct Case {
    const char* text;
    bool reads;
    double value;
  };
  // The whole text must be one decimal number, with blanks around it and one sign allowed. Forms
  // that strtod would accept, such as inf, nan and 0x10, are refused, and so is 1e400, which is
  // beyond a double's range. "1,5" fails because the decimal comma has to be asked for by the
  // third argument.
  const Case cases[] = {
      {"12", true, 12},    {" 1.5 ", true, 1.5}, {"+2", true, 2},   {"-0.25", true, -0.25},
      {"1e3", true, 1000}, {"1E-2", true, 0.01}, {"", false, 0},    {"1,5", false, 0},
      {"+-1", false, 0},   {"inf", false, 0},    {"nan", false, 0}, {"0x10", false, 0},
      {"1.2.3", false, 0}, {"1e400", false, 0},  {"--1", false, 0}, {"1 2", false, 0},
  };
  for (const Case& c : cases) {
    double value = 0;
    EXPECT_EQ(parse_number_text(c.text, value), c.reads) << c.text;
    if (c.reads) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

}  // namespace
}  // namespace zelk::analysis

namespace zelk::analysis {
namespace {

// Sex is part of a population's key, by its code; the optional columns may be left out with
// any of the missing-value forms.
TEST(CsvReader, TheSexKeyAndTheOptionalColumns) {
  const std::string header = "region,age_group,month,year,sex,parity,proportion_dead,women,deft\n";
  auto population = [](const std::string& region, const std::string& sex, const std::string& women,
                       const std::string& deft) {
    std::string text;
    for (const char* g : kGroups)
      text += region + "," + g + ",7,1980," + sex + ",1.5,0.1," + women + "," + deft + "\n";
    return text;
  };
  // Two sexes of one region, their rows interleaved; "2" and "female" are one sex.
  std::string interleaved;
  const std::string male = population("North", "male", "NA", "");
  const std::string female = population("North", "2", "1000", "1.5");
  std::istringstream m(male), f(female);
  // getline drops the line ends, so they are added back. The male row leads each pair, which makes
  // male the first population.
  for (std::string a, b; std::getline(m, a) && std::getline(f, b);)
    interleaved += a + "\n" + b + "\n";
  // Turns the sex of the last female row from 2 to female. Were the key the text instead of the
  // code, that row would form a third population.
  interleaved.replace(interleaved.rfind(",2,"), 3, ",female,");
  const Read r = read_csv(header + interleaved);
  ASSERT_EQ(r.populations.size(), 2u);
  EXPECT_EQ(r.populations[0].data.sex, 1);
  EXPECT_EQ(r.populations[1].data.sex, 2);
  for (const Population& p : r.populations) EXPECT_EQ(p.problem, "");
  EXPECT_FALSE(r.populations[0].women_given);
  EXPECT_FALSE(r.populations[0].deft.has_value());
  EXPECT_TRUE(r.populations[1].women_given);
  EXPECT_EQ(r.populations[1].data.women[6], 1000);
  EXPECT_EQ(r.populations[1].deft, 1.5);

  struct Case {
    const char* what;
    std::string rows;
    std::string problem;
  };
  std::string some_women = population("B", "1", "NA", "");
  some_women.replace(some_women.find(",NA,"), 4, ",800,");
  std::string two_defts = population("B", "1", "", "1.2");
  two_defts.replace(two_defts.rfind(",1.2"), 4, ",1.3");
  const Case cases[] = {
      {"women on some rows only", some_women,
       "t.csv line 3, column women: no value (line 2 gives the women of its age group)"},
      {"a design factor of zero", population("B", "1", "", "0"),
       "t.csv line 2, column deft: \"0\" is not a design factor (more than 0)"},
      {"design factors that differ", two_defts,
       "t.csv line 8, column deft: \"1.3\" differs from the value on line 2 of the same "
       "population"},
      {"no sex", population("B", ".", "", ""), "t.csv line 2, column sex: no value"},
  };
  for (const Case& c : cases) {
    const Read bad = read_csv(header + c.rows);
    ASSERT_EQ(bad.populations.size(), 1u) << c.what;
    EXPECT_EQ(bad.populations[0].problem, c.problem) << c.what;
  }
}

TEST(CsvReader, DelimitersAndDecimalCommas) {
  EXPECT_EQ(header_delimiter("region;age_group;month"), ';');
  EXPECT_EQ(header_delimiter("\xEF\xBB\xBF\"a;b\",age_group\r"), ',');
  EXPECT_EQ(header_delimiter("a\tb\tage_group"), '\t');
  // A delimiter is found without an age_group name too; with none in the line, the comma is the
  // fallback.
  EXPECT_EQ(header_delimiter("a;b;c"), ';');
  EXPECT_EQ(header_delimiter("abc"), ',');
  EXPECT_TRUE(names_age_group("x;AGE_GROUP"));
  EXPECT_FALSE(names_age_group("x;age"));
  struct Case {
    const char* text;
    bool reads;
    double value;
  };
  // With decimal commas on, a point still reads, but "1.000,5" is refused, not taken as a number
  // with a thousands separator. "-1,25e1" is -1.25 times 10, so -12.5.
  const Case cases[] = {{"0,5", true, 0.5},  {"-1,25e1", true, -12.5}, {"1.5", true, 1.5},
                        {"1,2,3", false, 0}, {"1.000,5", false, 0},    {",", false, 0}};
  for (const Case& c : cases) {
    double value = 0;
    EXPECT_EQ(parse_number_text(c.text, value, true), c.reads) << c.text;
    if (c.reads) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  for (const char* missing : {"", " ", "NA", "na", " NaN ", ".", "\t."})
    EXPECT_TRUE(is_missing_value(missing)) << missing;
  // The whole cell must match a form: ".." and "NAN1" merely begin like one and count as given.
  for (const char* given : {"0", "N", "..", "NAN1", "none"})
    EXPECT_FALSE(is_missing_value(given)) << given;
}

}  // namespace
}  // namespace zelk::analysis
