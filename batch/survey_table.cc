/*
 * Writes the tallied populations of survey files as one CSV text, with a row per cluster and age
 * group, or a row per age group with the clusters summed. The header comes before any row, so
 * whether there is a stratum column is settled once over all files, and the rows then follow that
 * choice.
 */
#include "batch/survey_table.h"

#include "batch/text.h"
#include "batch/writers.h"
#include "engine/vocabulary.h"

namespace zelk::analysis {

namespace {

// One named stratum is enough. A population with a problem is passed over before its clusters are
// looked at.
bool any_strata(const std::vector<TabulatedFile>& files) {
  for (const TabulatedFile& f : files)
    for (const SurveyPopulation& p : f.tally.populations)
      if (p.problem.empty())
        for (const Cluster& c : p.clusters->clusters)
          if (!c.stratum.empty()) return true;
  return false;
}

// One row: the population's fields, then the cluster's, then the age group's totals.
void append_row(std::string& out, const std::string& title, const SurveyPopulation& p,
                const Cluster* cluster, bool strata, int group, double women, double ceb,
                double dead) {
  for (const std::string& id : p.identifiers) {
    append_csv_field(out, id);
    out += ',';
  }
  append_csv_field(out, title);
  out += ',';
  out += vocabulary::sex(p.sex).word;
  out += ',';
  append_number(out, p.date);
  if (cluster) {
    if (strata) {
      out += ',';
      append_csv_field(out, cluster->stratum);
    }
    out += ',';
    append_csv_field(out, cluster->id);
  }
  out += ',';
  out += vocabulary::age_group(group).label;
  for (double value : {women, ceb, dead}) {
    out += ',';
    append_number(out, value);
  }
  out += '\n';
}

}  // namespace

std::string survey_table_csv(const std::vector<std::string>& by,
                             const std::vector<TabulatedFile>& files, bool clusters) {
  // If one file has strata, every file's rows carry the column, left empty for clusters without
  // one.
  const bool strata = clusters && any_strata(files);
  std::string out;
  for (const std::string& name : by) {
    append_csv_field(out, name);
    out += ',';
  }
  out += "title,sex,date,";
  if (clusters) out += strata ? "stratum,cluster," : "cluster,";
  out += "age_group,women,ceb,dead\n";
  for (const TabulatedFile& f : files)
    for (const SurveyPopulation& p : f.tally.populations) {
      if (!p.problem.empty()) continue;
      if (clusters) {
        for (const Cluster& c : p.clusters->clusters)
          for (int g = 1; g <= kAgeGroups; ++g) {
            const auto i = static_cast<std::size_t>(g - 1);
            append_row(out, f.title, p, &c, strata, g, c.women[i], c.ceb[i], c.dead[i]);
          }
        continue;
      }
      // add_totals() sums the clusters into the record, whose first_row is read here as children
      // ever born and second_row as children dead.
      RunRecord totals;
      add_totals(*p.clusters, totals);
      for (int g = 1; g <= kAgeGroups; ++g) {
        const auto i = static_cast<std::size_t>(g - 1);
        append_row(out, f.title, p, nullptr, false, g, totals.women[i], totals.first_row[i],
                   totals.second_row[i]);
      }
    }
  return out;
}

}  // namespace zelk::analysis
