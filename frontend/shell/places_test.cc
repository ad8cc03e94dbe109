// The program places: each number stands once, in one table, so the stop notice tells every
// step apart.
#include "frontend/shell/places.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace shell {
namespace {

namespace fs = std::filesystem;

std::string text_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Places, NoTwoPlacesShareANumber) {
  std::map<int, int> seen;  // number -> position in the table
  for (int i = 0; i < static_cast<int>(std::size(place::kAll)); ++i) {
    const auto [it, fresh] = seen.emplace(place::kAll[i].number, i);
    EXPECT_TRUE(fresh) << "places " << it->second << " and " << i << " of the table are both "
                       << it->first;
  }
}

// A place declared beside its screen is how two steps came to share one number: every place
// stands in places.h, and every one there is in the table the check above reads.
TEST(Places, EveryPlaceStandsInTheOneTable) {
  const fs::path frontend = fs::path(NUVIR_SOURCE_DIR) / "frontend";
  const std::regex declaration(R"(constexpr\s+(shell::)?Place\s+(k\w+)\s*=\s*(\d+))");

  std::multiset<int> declared;
  const std::string table = text_of(frontend / "shell" / "places.h");
  for (std::sregex_iterator it(table.begin(), table.end(), declaration), end; it != end; ++it)
    declared.insert(std::stoi((*it)[3]));
  std::multiset<int> listed;
  for (Place p : place::kAll) listed.insert(p.number);
  EXPECT_EQ(declared, listed);
  EXPECT_GT(declared.size(), 0u);

  for (const auto& entry : fs::recursive_directory_iterator(frontend)) {
    const std::string name = entry.path().filename().string();
    const std::string ext = entry.path().extension().string();
    if ((ext != ".cc" && ext != ".h") || name == "places.h" || name.ends_with("_test.cc")) continue;
    const std::string text = text_of(entry.path());
    std::smatch m;
    EXPECT_FALSE(std::regex_search(text, m, declaration))
        << entry.path() << " declares its own place " << m[2] << " = " << m[3];
  }
}

}  // namespace
}  // namespace shell
