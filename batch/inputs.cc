// The inputs of a command: each file opened, recognised as a tidy CSV or a data set file,
// and all read as one stream of populations.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "batch/csv.h"
#include "batch/decoding.h"
#include "batch/population.h"
#include "batch/text.h"
#include "engine/records.h"

namespace zelk::analysis {

namespace {

constexpr std::size_t kSniff = std::size_t{1} << 16;

// One open input file, closed when it goes.
struct OpenFile {
  std::string name;  // as given; "-" for standard input
  int fd = -1;
  bool owned = false;
  ~OpenFile() {
    if (owned && fd >= 0) ::close(fd);
  }
};

// A data set file: one population, named by the file as given.
class DataSetFile : public PopulationStream {
 public:
  // Reads from `fd`, or from `bytes` when `in_memory`.
  DataSetFile(std::string shown, std::string name, int fd, std::string bytes, bool in_memory)
      : shown_(std::move(shown)),
        name_(std::move(name)),
        fd_(fd),
        bytes_(std::move(bytes)),
        in_memory_(in_memory) {}
  const std::vector<std::string>& identifier_names() const override { return names_; }

  bool next(Population& p) override {
    if (done_) return false;
    done_ = true;
    p = Population();
    p.identifiers = {name_};
    p.where = shown_;
    if (in_memory_) {
      records::RecordReader reader(bytes_);
      p.reading = read_data_set(reader, p.data);
    } else {
      records::RecordReader reader(fd_, shown_);
      p.reading = read_data_set(reader, p.data);
    }
    if (p.reading.file_fault) throw FileError(p.reading.file_fault->message);
    switch (p.reading.outcome) {
      case DataSetReading::Outcome::empty:
        p.problem = shown_ + ": the data set is empty";
        break;
      case DataSetReading::Outcome::unreadable:
        p.problem = shown_ + " line " + std::to_string(p.reading.record);
        if (p.reading.missing)
          p.problem += ": the line is missing (the data set ends before it)";
        else
          p.problem += ", columns " + std::to_string(p.reading.fault.first_column) + "-" +
                       std::to_string(p.reading.fault.last_column) + ": \"" +
                       p.reading.fault.field + "\" is not a number that fits the field";
        break;
      default:
        break;
    }
    return true;
  }

 private:
  std::string shown_;
  std::string name_;
  int fd_;
  std::string bytes_;
  bool in_memory_;
  bool done_ = false;
  std::vector<std::string> names_ = {"data_set"};
};

// The first line of a file that cannot be read again from its start (a pipe): read a chunk
// at a time up to its line end.
std::string read_first_line(const OpenFile& file) {
  std::string prefix;
  if (!records::read_until(file.fd, prefix, [](const std::string& bytes) {
        return bytes.size() >= kSniff || bytes.find('\n') != std::string::npos;
      }))
    throw FileError(file.name + ": cannot be read: " + std::strerror(errno));
  return prefix;
}

// The rest of a data set from a pipe, as far as the engine reads it: six lines are enough.
std::string read_data_set_lines(const OpenFile& file, std::string bytes) {
  constexpr std::size_t kLongest = std::size_t{1} << 24;
  if (!records::read_until(file.fd, bytes, [](const std::string& read) {
        return std::count(read.begin(), read.end(), '\n') >= 6 || read.size() > kLongest;
      }))
    throw FileError(file.name + ": cannot be read: " + std::strerror(errno));
  if (bytes.size() > kLongest && std::count(bytes.begin(), bytes.end(), '\n') < 6)
    throw FileError(file.name +
                    ": not a data set (its first lines are too long) and not a "
                    "CSV with an age_group column");
  return bytes;
}

// An input opened: its file and the stream that reads it (which goes first).
class FileStream : public PopulationStream {
 public:
  FileStream(std::unique_ptr<OpenFile> file, std::unique_ptr<PopulationStream> stream)
      : file_(std::move(file)), stream_(std::move(stream)) {}
  const std::vector<std::string>& identifier_names() const override {
    return stream_->identifier_names();
  }
  bool next(Population& p) override { return stream_->next(p); }

 private:
  std::unique_ptr<OpenFile> file_;
  std::unique_ptr<PopulationStream> stream_;
};

std::unique_ptr<OpenFile> open_file(const std::string& name, int stdin_fd, bool& rereadable) {
  auto file = std::make_unique<OpenFile>();
  file->name = name;
  if (name == "-") {
    file->fd = stdin_fd;
  } else {
    file->fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (file->fd < 0) throw FileError(name + ": cannot be opened: " + std::strerror(errno));
    file->owned = true;
  }
  struct stat info;
  if (::fstat(file->fd, &info) != 0)
    throw FileError(name + ": cannot be read: " + std::strerror(errno));
  if (S_ISDIR(info.st_mode)) throw FileError(name + ": is a folder, not a file");
  rereadable = S_ISREG(info.st_mode);
  return file;
}

std::string shown_name(const std::string& name) {
  return name == "-" ? "standard input" : name;
}

// The start of a file as text, to tell a CSV from a data set file: inflated and transcoded as
// the CSV reader would. Throws FileError for a binary file.
std::string text_start(const std::string& raw, const std::string& shown, Encoding encoding,
                       bool& wrapped) {
  wrapped = (raw.size() >= 2 && raw.compare(0, 2, "\x1F\x8B") == 0) ||
            raw.compare(0, 2, "\xFF\xFE") == 0 || raw.compare(0, 2, "\xFE\xFF") == 0;
  DecodedText text(-1, shown, raw, encoding);
  std::string start(kSniff, '\0');
  std::size_t filled = 0;
  while (filled < start.size()) {
    const std::size_t n = text.read(start.data() + filled, start.size() - filled);
    if (n == 0) break;
    filled += n;
  }
  start.resize(filled);
  return start;
}

// Opens an input and makes its stream; a CSV's header is read here.
std::unique_ptr<PopulationStream> open_one(const std::string& name, int stdin_fd,
                                           const CsvOptions& options) {
  bool rereadable = false;
  std::unique_ptr<OpenFile> file = open_file(name, stdin_fd, rereadable);
  const std::string shown = shown_name(name);
  bool csv = ends_with_ignoring_case(name, ".csv");
  std::string prefix;
  if (!csv) {  // the first line tells
    if (rereadable) {
      const off_t at = ::lseek(file->fd, 0, SEEK_CUR);
      prefix.resize(kSniff);
      ssize_t n;
      do {
        n = ::pread(file->fd, prefix.data(), kSniff, at < 0 ? 0 : at);
      } while (n < 0 && errno == EINTR);
      if (n < 0) throw FileError(shown + ": cannot be read: " + std::strerror(errno));
      prefix.resize(static_cast<std::size_t>(n));
    } else {
      prefix = read_first_line(*file);
    }
    bool wrapped = false;
    const std::string start = text_start(prefix, shown, options.encoding, wrapped);
    csv = names_age_group(std::string_view(start).substr(0, start.find('\n')));
    if (!csv && wrapped)
      throw FileError(shown +
                      ": compressed or UTF-16 text that is not a CSV with an age_group "
                      "column (a data set file is plain text)");
    if (rereadable) prefix.clear();
  }
  if (csv) {
    auto stream = std::make_unique<CsvPopulations>(file->fd, shown, std::move(prefix), options);
    return std::make_unique<FileStream>(std::move(file), std::move(stream));
  }
  if (rereadable) {
    auto stream = std::make_unique<DataSetFile>(shown, name, file->fd, std::string(), false);
    return std::make_unique<FileStream>(std::move(file), std::move(stream));
  }
  std::string bytes = read_data_set_lines(*file, std::move(prefix));
  auto stream = std::make_unique<DataSetFile>(shown, name, -1, std::move(bytes), true);
  return std::make_unique<FileStream>(std::move(file), std::move(stream));
}

// An input file checked when the command starts and opened again only when its turn comes,
// so that any number of files can be given.
class LaterFile : public PopulationStream {
 public:
  LaterFile(std::string name, int stdin_fd, const CsvOptions& options)
      : name_(std::move(name)), stdin_fd_(stdin_fd), options_(options) {
    names_ = open_one(name_, stdin_fd_, options_)->identifier_names();
  }
  const std::vector<std::string>& identifier_names() const override { return names_; }
  bool next(Population& p) override {
    if (!stream_) {
      stream_ = open_one(name_, stdin_fd_, options_);
      if (stream_->identifier_names() != names_)
        throw FileError(name_ + ": the file changed while it was being read");
    }
    return stream_->next(p);
  }

 private:
  std::string name_;
  int stdin_fd_;
  CsvOptions options_;
  std::vector<std::string> names_;
  std::unique_ptr<PopulationStream> stream_;
};

// The files one after another; identifiers put in the order of the union of their names.
class Inputs : public PopulationStream {
 public:
  explicit Inputs(std::vector<std::unique_ptr<PopulationStream>> streams)
      : streams_(std::move(streams)) {
    for (const auto& s : streams_) {
      std::vector<std::size_t> places;
      for (const std::string& n : s->identifier_names()) {
        std::size_t at = 0;
        while (at < names_.size() && !equal_ignoring_case(names_[at], n)) ++at;
        if (at == names_.size()) names_.push_back(n);
        places.push_back(at);
      }
      places_.push_back(std::move(places));
    }
  }
  const std::vector<std::string>& identifier_names() const override { return names_; }

  bool next(Population& p) override {
    while (current_ < streams_.size()) {
      if (streams_[current_]->next(p)) {
        const std::vector<std::size_t>& places = places_[current_];
        std::vector<std::string> identifiers(names_.size());
        for (std::size_t i = 0; i < places.size() && i < p.identifiers.size(); ++i)
          identifiers[places[i]] = std::move(p.identifiers[i]);
        p.identifiers = std::move(identifiers);
        p.number = ++count_;
        return true;
      }
      streams_[current_].reset();  // closes the file
      ++current_;
    }
    return false;
  }

 private:
  std::vector<std::unique_ptr<PopulationStream>> streams_;
  std::vector<std::vector<std::size_t>> places_;
  std::vector<std::string> names_;
  std::size_t current_ = 0;
  long count_ = 0;
};

}  // namespace

std::unique_ptr<PopulationStream> open_inputs(const std::vector<std::string>& files, int stdin_fd) {
  return open_inputs(files, stdin_fd, CsvOptions{});
}

std::unique_ptr<PopulationStream> open_inputs(const std::vector<std::string>& files, int stdin_fd,
                                              const CsvOptions& options) {
  std::vector<std::unique_ptr<PopulationStream>> streams;
  int standard_input = 0;
  for (const std::string& name : files) {
    if (name == "-" && ++standard_input > 1)
      throw FileError("standard input (-) can be read only once");
    struct stat info;
    const bool pipe = name != "-" && ::stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode) &&
                      !S_ISDIR(info.st_mode);
    // A pipe or process substitution can be read once only: opened now, as standard input is.
    if (name == "-" || pipe)
      streams.push_back(open_one(name, stdin_fd, options));
    else
      streams.push_back(std::make_unique<LaterFile>(name, stdin_fd, options));
  }
  return std::make_unique<Inputs>(std::move(streams));
}

std::unique_ptr<PopulationStream> open_fields(std::unique_ptr<FieldSource> fields,
                                              const CsvOptions& options) {
  std::vector<std::unique_ptr<PopulationStream>> streams;
  streams.push_back(std::make_unique<CsvPopulations>(std::move(fields), options));
  return std::make_unique<Inputs>(std::move(streams));
}

}  // namespace zelk::analysis
