#pragma once
// The checks of a data set's values, their error texts, and the input report.
#include <vector>

#include "engine/convert.h"
#include "engine/dataset.h"
#include "engine/records.h"

namespace zelk {

void write_procedure_failed(records::LineSink& out);
void write_data_type_error(records::LineSink& out, int data_type);
void write_month_error(records::LineSink& out, int month);
void write_sex_error(records::LineSink& out, int sex);

bool women_valid(const Row& women);
void write_women_error(records::LineSink& out, const Row& women);

void write_input_report(records::LineSink& out, const RunRecord& run);

// The age groups (1..7) whose averages fail S > 0, P >= S, P < 10. Written as conditions
// that hold for good values, so that a NaN fails them.
std::vector<int> failing_age_groups(const Averages& averages);
void write_averages_error(records::LineSink& out, const std::vector<int>& failing);

bool mean_age_in_range(double mean_age);
void write_mean_age_error(records::LineSink& out);

}  // namespace zelk
