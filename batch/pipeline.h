#pragma once
// Estimating and writing a stream of populations: read in order by the caller's thread,
// estimated and formatted by a few workers at a time, written in input order by one writer,
// with a bounded number of populations in flight whatever the input's size. It knows
// nothing of the commands that use it.
#include <functional>
#include <ostream>

#include "batch/output.h"
#include "batch/population.h"
#include "batch/population_estimation.h"
#include "batch/progress.h"
#include "batch/writers.h"
#include "engine/estimation.h"

namespace zelk::analysis {

// The populations handed to a worker at a time: a destination's chunk holds their output.
inline constexpr std::size_t kBatchPopulations = 16;

struct PipelineResult {
  bool any_failed = false;  // at least one population failed
};

// What the workers make of the populations and where it goes. Each worker formats into
// chunks of the destination's own kind; the chunks are handed to `write` in input order, in
// one thread at a time. A text writer's chunk is its text (`run_pipeline` below); the R
// package's is a run of rows of its column stores.
class Destination {
 public:
  struct Chunk {
    virtual ~Chunk() = default;
  };
  class Formatter {
   public:
    virtual ~Formatter() = default;
    // `first` is true for the first population of the whole output.
    virtual void population(Chunk& into, const Population& population,
                            const PopulationResult& result, bool first) = 0;
  };

  virtual ~Destination() = default;
  virtual std::unique_ptr<Chunk> make_chunk() = 0;
  // One for each worker, made in that worker's thread.
  virtual std::unique_ptr<Formatter> make_formatter() = 0;
  // Before the first chunk and after the last, in the caller's thread.
  virtual void begin(const std::vector<std::string>& identifier_names) = 0;
  // Takes the chunk's content, leaving it empty to be used again.
  virtual void write(Chunk& chunk) = 0;
  virtual void end() = 0;
};

// Estimates every population of `inputs` into `destination`, and writes the message of each
// failed population to `messages`, in input order. `jobs` workers (1: all in the caller's
// thread); `errors` says how sampling errors are worked out. Exceptions of the reading,
// estimating or writing end it and are thrown again here. With `progress`, it is told how
// many populations are written after each batch.
PipelineResult run_pipeline(PopulationStream& inputs, TableSource& tables, Destination& destination,
                            std::ostream& messages, int jobs, const ErrorOptions& errors = {},
                            Progress* progress = nullptr);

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
