#include "batch/pipeline.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace zelk::analysis {

namespace {

struct Batch {
  std::vector<Population> populations;
  std::size_t first_index = 0;  // of its first population in the whole output
  std::size_t size = 0;         // its populations, once they are gone
  std::unique_ptr<Destination::Chunk> chunk;
  std::string messages;
  bool any_failed = false;
  bool done = false;  // worked, waiting to be written
};

// Three stages over batches of populations: feed reads them in input order (in the caller's
// thread), work estimates and formats them (in `jobs` workers), write writes them in input
// order (in a thread of its own). Batches go from stage to stage through the hand-overs
// below, the only code that takes the lock; at most 2 * jobs batches are in flight. The
// first exception of any stage stops all three and is thrown again by run().
class Pipeline {
 public:
  Pipeline(PopulationStream& inputs, TableSource& tables, Destination& destination,
           std::ostream& messages, int jobs, const ErrorOptions& errors, Progress* progress)
      : inputs_(inputs),
        tables_(tables),
        destination_(destination),
        messages_(messages),
        progress_(progress),
        jobs_(jobs),
        errors_(errors),
        in_flight_(2 * static_cast<std::size_t>(jobs)) {}

  PipelineResult run() {
    destination_.begin(inputs_.identifier_names());
    std::unique_ptr<Batch> first = new_batch();
    const bool any = read_batch(*first);
    if (jobs_ <= 1 || !any || first->populations.size() < kBatchPopulations) {
      const std::unique_ptr<Destination::Formatter> formatter = destination_.make_formatter();
      run_here(*first, *formatter);  // small inputs, or one job
    } else {
      run_threads(std::move(first));
    }
    destination_.end();
    return result_;
  }

 private:
  // ---- The stages ----

  // Everything in the caller's thread, one batch after another.
  std::unique_ptr<Batch> new_batch() {
    auto batch = std::make_unique<Batch>();
    batch->chunk = destination_.make_chunk();
    return batch;
  }

  void run_here(Batch& batch, Destination::Formatter& formatter) {
    std::size_t index = 0;
    for (bool more = !batch.populations.empty(); more; more = read_batch(batch)) {
      batch.first_index = index;
      index += batch.populations.size();
      process(batch, formatter);
      write_batch(batch);
    }
  }

  void run_threads(std::unique_ptr<Batch> first) {
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs_; ++j) workers.emplace_back([this] { guarded([this] { work(); }); });
    std::thread writer([this] { guarded([this] { write(); }); });
    guarded([&] { feed(std::move(first)); });
    reading_ended();
    for (std::thread& w : workers) w.join();
    writer.join();
    if (failure_) std::rethrow_exception(failure_);
  }

  void feed(std::unique_ptr<Batch> next) {
    std::size_t index = 0;
    do {
      next->first_index = index;
      index += next->populations.size();
      if (!hand_to_workers(std::move(next))) return;
      next = spare_batch();
    } while (read_batch(*next));
  }

  void work() {
    const std::unique_ptr<Destination::Formatter> formatter = destination_.make_formatter();
    while (Batch* batch = take_work()) {
      process(*batch, *formatter);
      mark_done(*batch);
    }
  }

  void write() {
    while (std::unique_ptr<Batch> batch = take_done()) {
      write_batch(*batch);
      give_back(std::move(batch));
    }
  }

  // ---- What a stage does to one batch ----

  // Up to kBatchPopulations populations; false when none was left.
  bool read_batch(Batch& batch) {
    batch.populations.clear();
    while (batch.populations.size() < kBatchPopulations) {
      if (!inputs_.next(batch.populations.emplace_back())) {
        batch.populations.pop_back();
        break;
      }
    }
    return !batch.populations.empty();
  }

  void process(Batch& batch, Destination::Formatter& formatter) {
    for (std::size_t i = 0; i < batch.populations.size(); ++i) {
      const Population& p = batch.populations[i];
      const PopulationResult result = estimate_population(p, tables_, errors_);
      for (const std::string& notice : p.notices) {
        batch.messages += "zelk: ";
        batch.messages += notice;
        batch.messages += '\n';
      }
      if (result.failed) {
        batch.any_failed = true;
        batch.messages += "zelk: ";
        batch.messages += failure_message(p, result);
        batch.messages += '\n';
      }
      formatter.population(*batch.chunk, p, result, batch.first_index + i == 0);
    }
    batch.size = batch.populations.size();
    batch.populations.clear();  // their memory goes now, not when the batch is written
  }

  // Leaves the batch empty, to be used again.
  void write_batch(Batch& batch) {
    destination_.write(*batch.chunk);
    if (progress_ && !batch.messages.empty()) progress_->clear();
    messages_ << batch.messages << std::flush;
    written_ += static_cast<long>(batch.size);
    if (progress_) progress_->update(written_);
    result_.any_failed |= batch.any_failed;
    batch.messages.clear();
    batch.any_failed = false;
    batch.done = false;
  }

  // ---- The hand-overs ----

  // Feed to work: waits for room in flight; false when the pipeline has stopped.
  bool hand_to_workers(std::unique_ptr<Batch> batch) {
    std::unique_lock lock(m_);
    space_.wait(lock, [&] { return stop_ || ordered_.size() < in_flight_; });
    if (stop_) return false;
    work_.push_back(batch.get());
    ordered_.push_back(std::move(batch));
    work_ready_.notify_one();
    return true;
  }

  // A written batch when there is one, so that memory stays what the first ones took.
  std::unique_ptr<Batch> spare_batch() {
    std::unique_ptr<Batch> batch;
    {
      std::lock_guard lock(m_);
      if (!spare_.empty()) {
        batch = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    return batch ? std::move(batch) : new_batch();
  }

  void reading_ended() {
    std::lock_guard lock(m_);
    reading_done_ = true;
    work_ready_.notify_all();
    batch_done_.notify_all();
  }

  // The next batch to work on; null once reading has ended and none is left, or on a stop.
  Batch* take_work() {
    std::unique_lock lock(m_);
    work_ready_.wait(lock, [&] { return stop_ || !work_.empty() || reading_done_; });
    if (stop_ || work_.empty()) return nullptr;
    Batch* batch = work_.front();
    work_.pop_front();
    return batch;
  }

  void mark_done(Batch& batch) {
    std::lock_guard lock(m_);
    batch.done = true;
    batch_done_.notify_all();
  }

  // The oldest batch in flight once it is done; null after the last, or on a stop.
  std::unique_ptr<Batch> take_done() {
    std::unique_lock lock(m_);
    batch_done_.wait(lock, [&] {
      return stop_ || (!ordered_.empty() && ordered_.front()->done) ||
             (reading_done_ && ordered_.empty());
    });
    if (stop_ || ordered_.empty()) return nullptr;
    std::unique_ptr<Batch> batch = std::move(ordered_.front());
    ordered_.pop_front();
    return batch;
  }

  void give_back(std::unique_ptr<Batch> batch) {
    std::lock_guard lock(m_);
    spare_.push_back(std::move(batch));
    space_.notify_all();
  }

  // Runs a stage; its exception stops every stage.
  template <class Stage>
  void guarded(Stage stage) {
    try {
      stage();
    } catch (...) {
      std::lock_guard lock(m_);
      if (!failure_) failure_ = std::current_exception();
      stop_ = true;
      work_ready_.notify_all();
      batch_done_.notify_all();
      space_.notify_all();
    }
  }

  PopulationStream& inputs_;
  TableSource& tables_;
  Destination& destination_;
  std::ostream& messages_;
  Progress* progress_;
  long written_ = 0;
  const int jobs_;
  const ErrorOptions errors_;
  const std::size_t in_flight_;
  PipelineResult result_;  // written by the write stage alone

  std::mutex m_;
  std::condition_variable work_ready_, batch_done_, space_;
  std::deque<Batch*> work_;                     // waiting for a worker
  std::deque<std::unique_ptr<Batch>> ordered_;  // in flight, in input order
  std::vector<std::unique_ptr<Batch>> spare_;   // written, to be used again
  bool reading_done_ = false;
  bool stop_ = false;
  std::exception_ptr failure_;
};

}  // namespace

PipelineResult run_pipeline(PopulationStream& inputs, TableSource& tables, Destination& destination,
                            std::ostream& messages, int jobs, const ErrorOptions& errors,
                            Progress* progress) {
  return Pipeline(inputs, tables, destination, messages, jobs, errors, progress).run();
}

namespace {

// A text writer's output: each worker's writer appends to the chunk's text.
class TextDestination final : public Destination {
 public:
  TextDestination(const std::function<std::unique_ptr<Writer>()>& make, Output& output)
      : make_(make), output_(output) {}

  struct Text final : Chunk {
    std::string text;
  };
  class Format final : public Formatter {
   public:
    explicit Format(std::unique_ptr<Writer> writer) : writer_(std::move(writer)) {}
    void population(Chunk& into, const Population& population, const PopulationResult& result,
                    bool first) override {
      writer_->population(static_cast<Text&>(into).text, population, result, first);
    }

   private:
    std::unique_ptr<Writer> writer_;
  };

  std::unique_ptr<Chunk> make_chunk() override { return std::make_unique<Text>(); }
  std::unique_ptr<Formatter> make_formatter() override {
    std::unique_ptr<Writer> writer = make_();
    std::string ignored;  // the header is the caller's writer's
    writer->begin(ignored, names_);
    return std::make_unique<Format>(std::move(writer));
  }
  void begin(const std::vector<std::string>& identifier_names) override {
    names_ = identifier_names;
    writer_ = make_();
    writer_->begin(output_.buffer(), identifier_names);
  }
  void write(Chunk& chunk) override {
    std::string& text = static_cast<Text&>(chunk).text;
    output_.write(text);
    text.clear();
  }
  void end() override { writer_->end(output_.buffer()); }

 private:
  const std::function<std::unique_ptr<Writer>()>& make_;
  Output& output_;
  std::vector<std::string> names_;
  std::unique_ptr<Writer> writer_;
};

}  // namespace

PipelineResult run_pipeline(PopulationStream& inputs, TableSource& tables,
                            const std::function<std::unique_ptr<Writer>()>& make, Output& output,
                            std::ostream& messages, int jobs, const ErrorOptions& errors,
                            Progress* progress) {
  TextDestination destination(make, output);
  return run_pipeline(inputs, tables, destination, messages, jobs, errors, progress);
}

}  // namespace zelk::analysis
