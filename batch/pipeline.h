#pragma once
// Estimating and writing a stream of populations: read in order by the caller's thread,
// estimated and formatted by a few workers at a time, written in input order by one writer,
// with a bounded number of populations in flight whatever the input's size. It knows
// nothing of the commands that use it.
#include <functional>
#include <ostream>

#include "batch/output.h"
#include "batch/population.h"
#include "batch/progress.h"
#include "batch/population_estimation.h"
#include "batch/writers.h"
#include "engine/estimation.h"

namespace zelk::analysis {

struct PipelineResult {
  bool any_failed = false;  // at least one population failed
};

// Writes every population of `inputs` with writers made by `make` (one per worker) into
// `output`, and the message of each failed population to `messages`, in input order. `jobs`
// workers (1: all in the caller's thread); `errors` says how sampling errors are worked out.
// Exceptions of the reading, estimating or writing (FileError above all) end it and are thrown
// again here; the output is not committed. With `progress`, it is told how many populations
// are written after each batch.
PipelineResult run_pipeline(PopulationStream& inputs, TableSource& tables,
                            const std::function<std::unique_ptr<Writer>()>& make, Output& output,
                            std::ostream& messages, int jobs, const ErrorOptions& errors = {},
                            Progress* progress = nullptr);

}  // namespace zelk::analysis
