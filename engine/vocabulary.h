#pragma once
// The vocabulary of a data set, written once: what the data records of each data type hold,
// the model families, the age groups of women, the sexes and the months, each with the names
// that the readers and writers give it. Plain data, numbered from 1 as the data set numbers
// them; every other table of names is taken from here.
#include <array>
#include <cstddef>
#include <string_view>

namespace zelk {

constexpr int kAgeGroups = 7;
constexpr int kFamilies = 9;
// Families kFirstCoaleDemeny to kFamilies are the Coale-Demeny models, the others the
// Tessaravendill models.
constexpr int kFirstCoaleDemeny = 6;
// The mean age at maternity taken when a data set gives none.
constexpr double kDefaultMeanAge = 27.0;

namespace vocabulary {

// ---- What records 3 to 5 hold ----

// In this order the CSV reader lists data columns in its messages.
enum class Quantity { women, ceb, surviving, dead, parity, proportion_dead, average_surviving };

struct QuantityNames {
  Quantity quantity;
  std::string_view column;   // the CSV column
  std::string_view heading;  // heads its column in a report's input table
  std::string_view words;    // as a sentence names it
};
inline constexpr std::array<QuantityNames, 7> kQuantities = {{
    {Quantity::women, "women", "Women", "women"},
    {Quantity::ceb, "ceb", "Children ever born", "children ever born"},
    {Quantity::surviving, "surviving", "Children surviving", "children surviving"},
    {Quantity::dead, "dead", "Children dead", "children dead"},
    {Quantity::parity, "parity", "Average parity", "average parity"},
    {Quantity::proportion_dead, "proportion_dead", "Proportion dead",
     "proportion of children dead"},
    {Quantity::average_surviving, "average_surviving", "Average surviving",
     "average children surviving"},
}};
constexpr const QuantityNames& names(Quantity quantity) {
  return kQuantities[static_cast<std::size_t>(quantity)];
}

struct DataType {
  int number;
  Quantity first;   // record 3
  Quantity second;  // record 4
  // Records 3 and 4 count children and record 5 the women; otherwise 3 and 4 are averages
  // per woman and record 5 holds nothing.
  bool counts;
};
inline constexpr std::array<DataType, 5> kDataTypes = {{
    {1, Quantity::ceb, Quantity::surviving, true},
    {2, Quantity::ceb, Quantity::dead, true},
    {3, Quantity::surviving, Quantity::dead, true},
    {4, Quantity::parity, Quantity::proportion_dead, false},
    {5, Quantity::parity, Quantity::average_surviving, false},
}};
constexpr bool is_data_type(int number) {
  return number >= 1 && number <= static_cast<int>(kDataTypes.size());
}
constexpr const DataType& data_type(int number) {
  return kDataTypes[static_cast<std::size_t>(number - 1)];
}

// ---- Model families ----

enum class ModelSystem { tessaravendill, coale_demeny };

struct ModelSystemNames {
  std::string_view name;       // "Coale-Demeny"
  std::string_view equations;  // as CSV and JSON name them
  std::string_view equations_heading;
};
constexpr ModelSystemNames system_names(ModelSystem system) {
  return system == ModelSystem::coale_demeny
             ? ModelSystemNames{"Coale-Demeny", "trussell", "Trussell"}
             : ModelSystemNames{"Tessaravendill", "palloni-heligman", "Palloni-Heligman"};
}

struct Family {
  int number;
  std::string_view heading;  // as the report heads its column
  std::string_view token;    // in CSV, JSON and options: the heading with blanks as underscores
  ModelSystem system;
};
inline constexpr std::array<Family, kFamilies> kFamilyNames = {{
    {1, "LATIN AM", "LATIN_AM", ModelSystem::tessaravendill},
    {2, "CHILEAN", "CHILEAN", ModelSystem::tessaravendill},
    {3, "SO ASIAN", "SO_ASIAN", ModelSystem::tessaravendill},
    {4, "FAR EAST", "FAR_EAST", ModelSystem::tessaravendill},
    {5, "GENERAL", "GENERAL", ModelSystem::tessaravendill},
    {6, "NORTH", "NORTH", ModelSystem::coale_demeny},
    {7, "SOUTH", "SOUTH", ModelSystem::coale_demeny},
    {8, "EAST", "EAST", ModelSystem::coale_demeny},
    {9, "WEST", "WEST", ModelSystem::coale_demeny},
}};
constexpr const Family& family(int number) {
  return kFamilyNames[static_cast<std::size_t>(number - 1)];
}
// The report's order: the Coale-Demeny families, then the Tessaravendill families.
inline constexpr std::array<int, kFamilies> kFamilyOrder = {6, 7, 8, 9, 1, 2, 3, 4, 5};

// ---- Age groups of women ----

struct AgeGroup {
  std::string_view label;
  int lower, upper;  // the ages the group spans
  int x;             // the exact age of childhood its estimate is for
};
inline constexpr std::array<AgeGroup, kAgeGroups> kAgeGroupNames = {{
    {"15-19", 15, 19, 1},
    {"20-24", 20, 24, 2},
    {"25-29", 25, 29, 3},
    {"30-34", 30, 34, 5},
    {"35-39", 35, 39, 10},
    {"40-44", 40, 44, 15},
    {"45-49", 45, 49, 20},
}};
constexpr const AgeGroup& age_group(int group) {
  return kAgeGroupNames[static_cast<std::size_t>(group - 1)];
}

// ---- Sexes and months ----

struct Sex {
  int code;
  std::string_view word;     // in CSV and JSON
  std::string_view heading;  // as the report prints it
  std::string_view words;    // as a sentence names it
};
inline constexpr std::array<Sex, 3> kSexes = {{
    {1, "male", "MALES", "males"},
    {2, "female", "FEMALES", "females"},
    {3, "both", "BOTH SEXES", "both sexes"},
}};
constexpr bool is_sex(int code) {
  return code >= 1 && code <= static_cast<int>(kSexes.size());
}
constexpr const Sex& sex(int code) {
  return kSexes[static_cast<std::size_t>(code - 1)];
}

struct Month {
  std::string_view abbreviation;  // as the report prints it
  std::string_view name;
};
inline constexpr std::array<Month, 12> kMonths = {{
    {"JAN", "January"},
    {"FEB", "February"},
    {"MAR", "March"},
    {"APR", "April"},
    {"MAY", "May"},
    {"JUN", "June"},
    {"JUL", "July"},
    {"AUG", "August"},
    {"SEP", "September"},
    {"OCT", "October"},
    {"NOV", "November"},
    {"DEC", "December"},
}};
constexpr bool is_month(int month) {
  return month >= 1 && month <= static_cast<int>(kMonths.size());
}
constexpr const Month& month(int number) {
  return kMonths[static_cast<std::size_t>(number - 1)];
}

// Every table stands in the order of its numbers.
constexpr bool numbered_in_order() {
  for (std::size_t i = 0; i < kQuantities.size(); ++i)
    if (static_cast<std::size_t>(kQuantities[i].quantity) != i) return false;
  for (std::size_t i = 0; i < kDataTypes.size(); ++i)
    if (kDataTypes[i].number != static_cast<int>(i) + 1) return false;
  for (std::size_t i = 0; i < kFamilyNames.size(); ++i) {
    const Family& f = kFamilyNames[i];
    if (f.number != static_cast<int>(i) + 1) return false;
    if ((f.system == ModelSystem::coale_demeny) != (f.number >= kFirstCoaleDemeny)) return false;
  }
  for (std::size_t i = 0; i < kSexes.size(); ++i)
    if (kSexes[i].code != static_cast<int>(i) + 1) return false;
  return true;
}
static_assert(numbered_in_order());

}  // namespace vocabulary

}  // namespace zelk
