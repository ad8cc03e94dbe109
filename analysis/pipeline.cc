/*
 * Estimates a stream of populations and writes them in input order, on one thread or several. With
 * several, the calling thread reads batches, workers estimate and format them, and one writer
 * thread puts the finished text out and hands the batches back for reuse. The threads share their
 * queues and flags under one mutex; an exception in one of them stops them all and is thrown again
 * to the caller once they have ended.
 */
#include "analysis/pipeline.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "analysis/command.h"

namespace zelk::analysis {

namespace {

constexpr std::size_t kBatch = 16;  // populations handed to a worker at a time

// Held by one thread at a time: the reader fills populations and first_index, a worker the text,
// messages and any_failed, and the writer thread takes it once done is set.
struct Batch {
  std::vector<Population> populations;
  std::size_t first_index = 0;  // of its first population in the whole output
  std::string text;
  std::string messages;
  bool any_failed = false;
  bool done = false;
};

// Reads up to kBatch populations; false when none was left.
bool read_batch(PopulationStream& inputs, Batch& batch) {
  batch.populations.clear();
  while (batch.populations.size() < kBatch) {
    // A place is made before reading and taken back if the stream has ended. Twenty populations
    // give batches of 16 and 4, and then false.
    if (!inputs.next(batch.populations.emplace_back())) {
      batch.populations.pop_back();
      break;
    }
  }
  return !batch.populations.empty();
}

void process(Batch& batch, TableSource& tables, Writer& writer) {
  for (std::size_t i = 0; i < batch.populations.size(); ++i) {
    const Population& p = batch.populations[i];
    const PopulationResult result = estimate_population(p, tables);
    // A failed population does not end the run: it gets a message and still goes to the writer.
    if (result.failed) {
      batch.any_failed = true;
      batch.messages += "zelk: ";
      batch.messages += p.problem.empty() ? p.where + ": " + result.message : result.message;
      batch.messages += '\n';
    }
    // True only for the very first population of the output; the second batch starts at index 16.
    writer.population(batch.text, p, result, batch.first_index + i == 0);
  }
  batch.populations.clear();  // their memory goes now, not when the batch is written
}

std::unique_ptr<Writer> begun(const std::function<std::unique_ptr<Writer>()>& make,
                              const std::vector<std::string>& names) {
  std::unique_ptr<Writer> writer = make();
  // The main writer has already written the opening, so what a worker's writer puts out in begin
  // is dropped.
  std::string ignored;
  writer->begin(ignored, names);
  return writer;
}

}  // namespace

PipelineResult run_pipeline(PopulationStream& inputs, TableSource& tables,
                            const std::function<std::unique_ptr<Writer>()>& make, Output& output,
                            std::ostream& messages, int jobs) {
  PipelineResult result;
  std::unique_ptr<Writer> main_writer = make();
  main_writer->begin(output.buffer(), inputs.identifier_names());

  auto write_batch = [&](Batch& batch) {
    output.write(batch.text);
    messages << batch.messages << std::flush;
    result.any_failed |= batch.any_failed;
  };

  auto first = std::make_unique<Batch>();
  const bool any = read_batch(inputs, *first);
  if (jobs <= 1 || !any || first->populations.size() < kBatch) {
    // Small inputs, or one job: everything in this thread.
    std::size_t index = 0;
    for (bool more = any; more; more = read_batch(inputs, *first)) {
      first->first_index = index;
      index += first->populations.size();
      process(*first, tables, *main_writer);
      write_batch(*first);
      first->text.clear();
      first->messages.clear();
    }
    main_writer->end(output.buffer());
    return result;
  }

  // Guards the queues, the flags, failure, and the done of each batch in flight.
  std::mutex m;
  std::condition_variable work_ready, batch_done, space;
  std::deque<Batch*> work;                     // waiting for a worker
  // Owns the batches that work only points to, so a batch has to stay here until its worker has
  // set done.
  std::deque<std::unique_ptr<Batch>> ordered;  // in flight, in input order
  // Written batches are used again, so that memory stays what the first ones took.
  std::vector<std::unique_ptr<Batch>> free_batches;
  bool reading_done = false;
  bool stop = false;
  std::exception_ptr failure;
  // Bounds the memory when output is slower than reading: 4 jobs allow 8 batches, or 128
  // populations.
  const std::size_t in_flight = 2 * static_cast<std::size_t>(jobs);

  auto fail = [&](std::exception_ptr e) {
    std::lock_guard lock(m);
    // Only the first failure is kept; every waiting thread is then woken to see stop.
    if (!failure) failure = e;
    stop = true;
    work_ready.notify_all();
    batch_done.notify_all();
    space.notify_all();
  };

  std::vector<std::thread> workers;
  for (int j = 0; j < jobs; ++j) {
    workers.emplace_back([&] {
      try {
        // Each worker has its own writer, but make and tables are shared and must bear calls from
        // several threads at once.
        const std::unique_ptr<Writer> writer = begun(make, inputs.identifier_names());
        for (;;) {
          Batch* batch;
          {
            std::unique_lock lock(m);
            work_ready.wait(lock, [&] { return stop || !work.empty() || reading_done; });
            // Queued work is still finished after reading_done; an empty queue here means that no
            // more will come.
            if (stop || work.empty()) return;
            batch = work.front();
            work.pop_front();
          }
          process(*batch, tables, *writer);
          std::lock_guard lock(m);
          batch->done = true;
          batch_done.notify_all();
        }
      } catch (...) {
        fail(std::current_exception());
      }
    });
  }
  std::thread writer_thread([&] {
    try {
      for (;;) {
        std::unique_ptr<Batch> batch;
        {
          std::unique_lock lock(m);
          // Only the front batch counts: if the second is done before the first, it waits, which
          // keeps the input order.
          batch_done.wait(lock, [&] {
            return stop || (!ordered.empty() && ordered.front()->done) ||
                   (reading_done && ordered.empty());
          });
          if (stop || ordered.empty()) return;
          batch = std::move(ordered.front());
          ordered.pop_front();
        }
        write_batch(*batch);
        batch->text.clear();
        batch->messages.clear();
        batch->any_failed = false;
        batch->done = false;
        std::lock_guard lock(m);
        free_batches.push_back(std::move(batch));
        space.notify_all();
      }
    } catch (...) {
      fail(std::current_exception());
    }
  });

  try {
    std::size_t index = 0;
    std::unique_ptr<Batch> next = std::move(first);
    for (;;) {
      next->first_index = index;
      index += next->populations.size();
      {
        std::unique_lock lock(m);
        space.wait(lock, [&] { return stop || ordered.size() < in_flight; });
        if (stop) break;
        // The pointer is taken before the move, which leaves the batch itself where it is.
        work.push_back(next.get());
        ordered.push_back(std::move(next));
        work_ready.notify_one();
      }
      {
        std::lock_guard lock(m);
        if (!free_batches.empty()) {
          next = std::move(free_batches.back());
          free_batches.pop_back();
        }
      }
      if (!next) next = std::make_unique<Batch>();
      if (!read_batch(inputs, *next)) break;
    }
  } catch (...) {
    fail(std::current_exception());
  }
  {
    std::lock_guard lock(m);
    reading_done = true;
    work_ready.notify_all();
    batch_done.notify_all();
  }
  // The threads use this function's locals, and destroying a thread object that was not joined
  // ends the program, so all are joined before the exception goes on.
  for (std::thread& w : workers) w.join();
  writer_thread.join();
  if (failure) std::rethrow_exception(failure);
  main_writer->end(output.buffer());
  return result;
}

bool write_populations(const CommandInput& in, const std::function<std::unique_ptr<Writer>()>& make,
                       int jobs) {
  Output output(in.output_target, in.console.out);
  const bool any_failed =
      run_pipeline(in.inputs, in.tables, make, output, in.console.err, jobs).any_failed;
  // Not reached when run_pipeline throws; populations that merely failed do not hold the output
  // back.
  output.commit();
  return any_failed;
}

}  // namespace zelk::analysis
