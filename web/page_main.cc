// The page's entry point into zelk's commands: one command a call, as zelk's main runs it,
// its standard output and error in files of the page's in-memory file system. Its progress,
// which zelk draws on a terminal, goes to the page as it comes.
#include <emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <streambuf>
#include <string>
#include <vector>

#include "analysis/command.h"

namespace {

// Where the page's program stands: the tables are embedded at ../share/nuvir from here,
// where an installed zelk finds them.
constexpr const char* kProgram = "/usr/bin/zelk";

// Standard error with zelk's progress lines taken out: a line begun by '\r' and flushed
// without a newline is the progress (or its clearing); everything else is a message.
class MessagesAndProgress : public std::streambuf {
 public:
  explicit MessagesAndProgress(std::string& messages) : messages_(messages) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    if (ch == '\r') {
      in_progress_ = true;
      line_.clear();
    } else if (in_progress_ && ch == '\n') {
      messages_ += line_;
      messages_ += ch;
      in_progress_ = false;
      line_.clear();
    } else if (in_progress_) {
      line_ += ch;
    } else {
      messages_ += ch;
    }
    return c;
  }
  int sync() override {
    if (in_progress_ && line_.find_first_not_of(' ') != std::string::npos)
      EM_ASM(
          {
            if (Module.onProgress) Module.onProgress(UTF8ToString($0));
          },
          line_.c_str());
    return 0;
  }

 private:
  std::string& messages_;
  std::string line_;
  bool in_progress_ = false;
};

void write_file(const char* path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
}

}  // namespace

// Runs `zelk ARGUMENTS` (one to a line): standard output into `out_path`, standard error's
// messages into `err_path`; the exit status.
extern "C" EMSCRIPTEN_KEEPALIVE int nuvir_command(const char* arguments, const char* out_path,
                                                  const char* err_path) {
  // emscripten starts with every permission masked: the files written would be unreadable.
  ::umask(022);
  std::vector<std::string> args;
  for (std::string_view rest = arguments; !rest.empty();) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    args.emplace_back(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  const int out = ::open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string messages;
  int status;
  {
    MessagesAndProgress buffer(messages);
    std::ostream err(&buffer);
    zelk::analysis::Console console{0, out, err, kProgram, true};
    status = zelk::analysis::command_main(args, console);
  }
  ::close(out);
  write_file(err_path, messages);
  return status;
}
