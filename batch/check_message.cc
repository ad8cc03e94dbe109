/*
 * Turns the fault recorded for an estimation into one message and the input cells it blames. A
 * switch on the fault either words a single value or walks the age groups and adds a part for each
 * failing one, the parts joined by "; ". File and line come from the population's `lines` and the
 * values from its rows, while the parities come from the estimation, so both must belong to the
 * same population. Message and cells gather in one member that is moved out at the end, so an
 * object serves one run.
 */
#include "batch/check_message.h"

#include "batch/text.h"

namespace zelk::analysis {

namespace {

using vocabulary::Quantity;

std::string number_text(double value) {
  std::string text;
  append_number(text, value);
  return text;
}

std::string_view column(Quantity q) {
  return vocabulary::names(q).column;
}

class Describer {
 public:
  Describer(const Population& p, const Estimation& e) : p_(p), e_(e) {}

  CheckFailure run() {
    const RunRecord& d = p_.data;
    switch (e_.fault) {
      case DataSetFault::month:
        add(p_.lines->places.at(p_.lines->month) + ", column month: " + std::to_string(d.month) +
            " is not a month (1 to 12)");
        break;
      case DataSetFault::sex:
        add(p_.where + ", column sex: " + std::to_string(d.sex) +
            " is not a sex: 1, 2, 3, male, female or both");
        break;
      case DataSetFault::women:
        // All groups are looked at, not just the first bad one, so the message can name several
        // cells.
        for (int g = 1; g <= kAgeGroups; ++g) {
          const double w = d.women[static_cast<std::size_t>(g - 1)];
          // The test is !(w > 0) rather than w <= 0 so that a NaN is reported too; it is not below
          // 0 and gets the second wording.
          if (!(w > 0)) cell(g, Quantity::women, w < 0 ? " is negative" : " is not more than 0");
        }
        break;
      case DataSetFault::averages:
        for (int g : e_.failing_groups) age_group(g);
        break;
      case DataSetFault::mean_age:
        add(p_.where + ": mean_age " + number_text(d.mean_age) + " is outside 15-50");
        break;
      default:
        add(p_.where + ": the data fail a check");
        break;
    }
    return std::move(failure_);
  }

 private:
  // Groups count from 1 and the array from 0, hence the - 1. `lines` is used without a test, so
  // the population must have been read from a CSV.
  std::string at(int group) const {
    return p_.lines->places.at(p_.lines->group[static_cast<std::size_t>(group - 1)]);
  }
  void add(const std::string& text) {
    if (!failure_.message.empty()) failure_.message += "; ";
    failure_.message += text;
  }
  // The data type decides which quantity each of the two rows holds; a quantity that is neither of
  // them is answered with the women.
  double value(int group, Quantity q) const {
    const auto i = static_cast<std::size_t>(group - 1);
    const vocabulary::DataType& type = vocabulary::data_type(p_.data.data_type);
    if (q == type.first) return p_.data.first_row[i];
    if (q == type.second) return p_.data.second_row[i];
    return p_.data.women[i];
  }
  // "FILE line L, column C: V what"
  void cell(int group, Quantity q, std::string_view what) {
    add(at(group) + ", column " + std::string(column(q)) + ": " + number_text(value(group, q)) +
        std::string(what));
    failure_.cells.push_back({group, q});
  }
  // "FILE line L: a (V) is more than b (W)"
  void pair(int group, Quantity a, std::string_view relation, Quantity b, std::string_view tail) {
    add(at(group) + ": " + std::string(column(a)) + " (" + number_text(value(group, a)) + ") " +
        std::string(relation) + " " + std::string(column(b)) + " (" + number_text(value(group, b)) +
        ")" + std::string(tail));
    failure_.cells.push_back({group, a});
    failure_.cells.push_back({group, b});
  }

  // What makes the age group's averages fail: the first cause that applies.
  void age_group(int g) {
    const vocabulary::DataType& type = vocabulary::data_type(p_.data.data_type);
    std::vector<Quantity> given = {type.first, type.second};
    if (type.counts) given.push_back(Quantity::women);
    // Signs come first, so no negative value reaches the comparisons below. The women are tested
    // only for a type of counts.
    for (Quantity q : given)
      if (value(g, q) < 0) return cell(g, q, " is negative");
    // Parity 0 in group 2 or 3 is the divisor of P1/P2 or P2/P3. This goes before the causes of
    // each type: with ceb 0 and surviving 0 in group 2, the message names the ratio, not the lack
    // of surviving children.
    if (e_.averages.parity[static_cast<std::size_t>(g - 1)] == 0 && (g == 2 || g == 3)) {
      add(at(g) + ": no children ever born in age group " +
          std::string(vocabulary::age_group(g).label) + ", so the ratio " +
          (g == 2 ? "P1/P2" : "P2/P3") + " would divide by 0");
      failure_.cells.push_back({g, type.first});
      return;
    }
    const double a = value(g, type.first);
    const double b = value(g, type.second);
    const std::string_view none = ", so no child is surviving";
    switch (type.number) {
      case 1:  // ceb, surviving
        // With ceb 100 and surviving 120 the pair is blamed, as either cell may be the wrong one;
        // with surviving 0 only that cell is.
        if (b > a) return pair(g, Quantity::surviving, "is more than", Quantity::ceb, "");
        if (b == 0) return cell(g, Quantity::surviving, ": no child is surviving");
        break;
      case 2:  // ceb, dead
        if (b > a) return pair(g, Quantity::dead, "is more than", Quantity::ceb, "");
        // Dead equal to ceb, as 40 of 40, leaves nobody surviving; both cells are marked because
        // the equality is the cause.
        if (b == a) return pair(g, Quantity::dead, "equals", Quantity::ceb, none);
        break;
      case 3:  // surviving, dead
        if (a == 0) return cell(g, Quantity::surviving, ": no child is surviving");
        break;
      case 4:  // parity, proportion_dead
        // A proportion, not a count: 1 means that all died, and anything above it, such as 12
        // meant as a percentage, cannot be one.
        if (b > 1) return cell(g, Quantity::proportion_dead, " is more than 1");
        if (b == 1) return cell(g, Quantity::proportion_dead, " leaves no child surviving");
        if (a == 0) return cell(g, Quantity::parity, ": no child ever born");
        break;
      case 5:  // parity, average_surviving
        if (b > a)
          return pair(g, Quantity::average_surviving, "is more than", Quantity::parity, "");
        if (b == 0) return cell(g, Quantity::average_surviving, ": no child is surviving");
        break;
      default:
        break;
    }
    // Reached only when the type's own causes did not apply, so the parity is named last.
    const double parity = e_.averages.parity[static_cast<std::size_t>(g - 1)];
    if (parity >= 10) {
      if (type.counts) {
        add(at(g) + ": " + std::string(column(type.first)) + " per woman is " +
            number_text(parity) + ", 10 or more children per woman");
        // With counts the parity depends on the women as well, so both cells are marked; otherwise
        // the parity was typed in directly and is the only one.
        failure_.cells.push_back({g, type.first});
        failure_.cells.push_back({g, Quantity::women});
      } else {
        cell(g, Quantity::parity, " children per woman is 10 or more");
      }
      return;
    }
    // The last resort gives the computed averages and marks no cell, since no single input is
    // known to be the cause.
    add(at(g) + ": the average parity " + number_text(parity) + " and children surviving " +
        number_text(e_.averages.surviving[static_cast<std::size_t>(g - 1)]) +
        " do not hold (the surviving must be more than 0 and at most the parity)");
  }

  const Population& p_;
  const Estimation& e_;
  CheckFailure failure_;
};

}  // namespace

CheckFailure describe_check_failure(const Population& population, const Estimation& estimation) {
  return Describer(population, estimation).run();
}

}  // namespace zelk::analysis
