/*
 * Turns a data set file into the columns of a table, and a table's one population back into the
 * text of such a file. Both directions go through a PopulationStream and the record of its
 * population. Reading reports failure by throwing FileError; writing returns a refusal with the
 * file text left empty, and lists cuts and roundings as notes.
 */
#include "batch/data_set_table.h"

#include "batch/columns.h"
#include "engine/dataset.h"
#include "engine/records.h"

namespace zelk::analysis {

DataSetColumns read_data_set_columns(const std::string& path) {
  const std::unique_ptr<PopulationStream> inputs = open_inputs({path}, -1);
  // The identifier names tell the inputs apart: a data set file yields the one name data_set, a
  // tidy CSV its own columns.
  if (inputs->identifier_names() != std::vector<std::string>{"data_set"})
    throw FileError(path + ": not a data set file (its first line names an age_group column)");
  Population p;
  if (!inputs->next(p)) throw FileError(path + ": the data set is empty");
  if (!p.problem.empty()) throw FileError(p.problem);
  const RunRecord& d = p.data;
  DataSetColumns c;
  c.title = std::string(detail::trimmed_title(d.title));
  c.month = d.month;
  c.year = d.year;
  c.sex =
      vocabulary::is_sex(d.sex) ? std::string(vocabulary::sex(d.sex).word) : std::to_string(d.sex);
  // Zero in the record stands for no mean age, so the optional stays empty.
  if (d.mean_age != 0) c.mean_age = d.mean_age;
  c.data_type = d.data_type;
  // With an unknown type the lookup is skipped and the names stay empty, while the figures below
  // are still copied.
  if (vocabulary::is_data_type(d.data_type)) {
    const vocabulary::DataType& t = vocabulary::data_type(d.data_type);
    c.names = {std::string(vocabulary::names(t.first).column),
               std::string(vocabulary::names(t.second).column), t.counts ? "women" : ""};
  }
  c.first = d.first_row;
  c.second = d.second_row;
  c.women = d.women;
  return c;
}

namespace {

// A field of the data set file by the table's column (and age group) it came from.
std::string column_of(const DataSetWriting::Field& f, int data_type) {
  // Field numbers count from 1: record 2, field 4 gives "column mean_age".
  if (f.record == 2) {
    static const char* const header[] = {"month", "year", "sex", "mean_age", "data_type"};
    return std::string("column ") + header[f.field - 1];
  }
  const vocabulary::DataType& t = vocabulary::data_type(data_type);
  const vocabulary::Quantity q = f.record == 3   ? t.first
                                 : f.record == 4 ? t.second
                                                 : vocabulary::Quantity::women;
  return "column " + std::string(vocabulary::names(q).column) + ", age group " +
         std::string(age_group_label(f.field));
}

}  // namespace

DataSetText data_set_text(PopulationStream& table) {
  DataSetText out;
  Population p, more;
  if (!table.next(p)) {
    out.refusal = "the data frame holds no population";
    return out;
  }
  // A second population is asked for just to refuse it, before the first one's own problem is
  // looked at.
  if (table.next(more)) {
    out.refusal = "the data frame holds more than one population; a data set holds one";
    return out;
  }
  if (!p.problem.empty()) {
    out.refusal = p.problem;
    return out;
  }
  records::StringSink sink;
  const DataSetWriting writing = write_data_set(sink, p.data);
  if (!writing.written) {
    out.refusal =
        column_of(writing.too_wide, p.data.data_type) + ": the figure does not fit its field";
    return out;
  }
  if (writing.title_cut) out.notes.emplace_back("column title: cut to its first 72 characters");
  for (const DataSetWriting::Field& f : writing.rounded)
    out.notes.push_back(column_of(f, p.data.data_type) + ": rounded to fit its field");
  out.text = std::move(sink.text);
  return out;
}

}  // namespace zelk::analysis
