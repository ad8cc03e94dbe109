/*
 * Turns the command line into a start, a set-up or a refusal. prepare parses the arguments first
 * and answers help, version and refusals without looking at a folder; only then does it gather the
 * surroundings and choose or make the machine folder. Standard exceptions thrown below it become
 * one message on standard error and status 2, while warnings are printed and the run goes on.
 */
#include "frontend/launch.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <system_error>

#include "platform/machine_folder.h"

#ifndef NUVIR_VERSION
#define NUVIR_VERSION "1.0"
#endif

namespace launch {

namespace fs = std::filesystem;

namespace {

Options refused(std::string error) {
  Options o;
  o.action = Action::kRefuse;
  o.error = std::move(error);
  return o;
}

// The value of an option given as "--name VALUE" or "--name=VALUE"; false when it is not
// this option.
bool option_value(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
                  std::string& value, std::string& error) {
  const std::string& arg = args[i];
  // The "=" belongs to the comparison, so "--machines=x" is not taken for --machine. For
  // "--machine=/srv/census" ten characters are compared and the value starts at index 10.
  if (arg.compare(0, name.size() + 1, name + "=") == 0) {
    value = arg.substr(name.size() + 1);
  } else if (arg == name) {
    if (i + 1 >= args.size()) {
      // True with an error set means that the option was recognised but cannot be used; parse then
      // refuses with this text instead of calling the option unknown.
      error = "option " + name + " needs a folder";
      return true;
    }
    // i is the loop index of parse, moved on here so that the value is not examined as an argument
    // of its own.
    value = args[++i];
  } else {
    return false;
  }
  // Covers both spellings, "--setup=" as well as an empty word after --setup, so an accepted
  // option has a folder name that is not empty.
  if (value.empty()) error = "option " + name + " needs a folder";
  return true;
}

// Works on the text of the path alone, so the folder need not exist yet: "../census" seen from
// /srv/work becomes /srv/census. Symbolic links are not resolved.
fs::path absolute_from(const fs::path& current, const fs::path& folder) {
  return (folder.is_absolute() ? folder : current / folder).lexically_normal();
}

// The installed files are found from the program's own path; for /usr/bin/NUVIR the message names
// /usr/share/nuvir.
platform::InstalledFiles installation_or_refuse(const Surroundings& where,
                                                const fs::path& machine) {
  if (auto files = platform::installation_of(where.program)) return *files;
  throw std::runtime_error(
      "cannot make the machine folder " + machine.string() + ": the installed files are not in " +
      (where.program.parent_path() / ".." / "share" / "nuvir").lexically_normal().string());
}

// Needs an installation even when the folder is already a machine folder, and throws without one.
// A caller that can do without a refresh has to test for that first, as choose_machine_folder
// does.
Machine made_or_refreshed(const fs::path& folder, const Surroundings& where) {
  const platform::InstalledFiles from = installation_or_refuse(where, folder);
  // Asked before the set-up, which may itself turn the folder into a machine folder; afterwards
  // the handler below could not tell a failed refresh from a failed first making.
  const bool existing = platform::is_machine_folder(folder);
  try {
    const platform::SetUpOutcome done = platform::set_up_machine_folder(folder, from);
    return Machine{folder, done.made ? drives_notice(folder, where.home) : std::string(),
                   done.warnings};
  } catch (const fs::filesystem_error& e) {
    // A machine folder that is there stays usable when drive C cannot be written (a
    // write-protected diskette, say): the program files it has are used as they are.
    if (!existing) throw;
    return Machine{folder, {}, {"the program files were not refreshed: " + std::string(e.what())}};
  }
}

}  // namespace

// Reads from left to right, and the first argument that settles the matter ends the reading:
// "--machine x --help" gives help with no folder kept, while "-x --help" is refused at -x.
Options parse(const std::vector<std::string>& args) {
  Options o;
  bool machine_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") return Options{Action::kHelp, {}, {}};
    if (arg == "--version") return Options{Action::kVersion, {}, {}};
    std::string value, error;
    std::string matched;
    for (const char* name : {"--machine", "--setup"}) {
      if (option_value(args, i, name, value, error)) {
        matched = name;
        break;
      }
    }
    if (matched.empty())
      return refused(arg.compare(0, 1, "-") == 0 ? "unknown option " + arg
                                                 : "unexpected argument " + arg);
    if (!error.empty()) return refused(error);
    // Also refuses the same folder given twice, so at most one of --machine and --setup is ever in
    // effect.
    if (machine_given) return refused("give one folder, with --machine or --setup");
    machine_given = true;
    o.machine = value;
    if (matched == "--setup") o.action = Action::kSetUp;
  }
  return o;
}

std::string help_text() {
  return "Usage: NUVIR [--machine DIR]\n"
         "       NUVIR --setup DIR\n"
         "       NUVIR --help | --version\n"
         "\n"
         "The full-screen front end for the indirect estimation of child mortality by\n"
         "the Brass method, in a terminal of at least 80 columns by 25 rows.\n"
         "\n"
         "Its drives A to D are the folders A to D of a machine folder: the current\n"
         "folder when it holds a drive folder A to D or a drives.cfg, else the user's\n"
         "machine folder $XDG_DATA_HOME/nuvir (~/.local/share/nuvir when XDG_DATA_HOME\n"
         "is unset), made from the installed files at the first start. Every start from\n"
         "the user's machine folder brings its program files up to date and keeps the\n"
         "data sets and parm.res.\n"
         "\n"
         "  --machine DIR  use DIR as the machine folder, made like the user's machine\n"
         "                 folder when it does not exist or is empty\n"
         "  --setup DIR    make DIR a machine folder or bring its program files up to\n"
         "                 date, and end without starting\n"
         "  --help         show this help and end\n"
         "  --version      show the version and end\n"
         "\n"
         "The manual page NUVIR(1) tells more.\n";
}

std::string version_text() {
  return std::string("NUVIR ") + NUVIR_VERSION + "\n";
}

// The order of the cases matters: a folder named on the command line comes before the current one,
// and the current one before the user's own. A machine folder found as the current folder is used
// without a refresh.
Machine choose_machine_folder(const Options& options, const Surroundings& where) {
  if (!options.machine.empty()) {
    const fs::path folder = absolute_from(where.current, options.machine);
    // Without an installation made_or_refreshed would throw, so a machine folder that is already
    // there is taken as it is.
    if (!platform::installation_of(where.program) && platform::is_machine_folder(folder))
      return Machine{folder, {}, {}};
    return made_or_refreshed(folder, where);
  }
  if (platform::is_machine_folder(where.current)) return Machine{where.current, {}, {}};
  // Without an installation there is nothing to make a machine folder from: the current
  // folder it is, and the not-installed screen says so.
  if (!platform::installation_of(where.program)) return Machine{where.current, {}, {}};
  const fs::path folder = platform::user_machine_folder(where.xdg_data_home, where.home);
  if (folder.empty())
    throw std::runtime_error("there is no home folder for the machine folder: use --machine DIR");
  return made_or_refreshed(folder, where);
}

// A file system error is not softened into a warning here, as it is at a start from an existing
// folder: the set-up was the whole request, so the exception goes on to prepare.
std::vector<std::string> set_up_only(const Options& options, const Surroundings& where) {
  const fs::path folder = absolute_from(where.current, options.machine);
  return platform::set_up_machine_folder(folder, installation_or_refuse(where, folder)).warnings;
}

std::string drives_notice(const fs::path& folder, const char* home) {
  const std::string lead = "Your drives A to D are the folders A to D in ";
  std::string shown = folder.string();
  if (home && *home) {
    const std::string h = fs::path(home).lexically_normal().string();
    // The closing slash keeps /home/me from matching /home/me2, and a home given with its own
    // slash does not get a second one. h.back() is allowed because an empty home was ruled out
    // above.
    const std::string hs = h.back() == '/' ? h : h + "/";
    if (shown.compare(0, hs.size(), hs) == 0) shown = "~/" + shown.substr(hs.size());
  }
  const std::size_t room = 79 - lead.size();
  // Shortened at the front, so that the folder's own name stays visible. The lead takes 45
  // characters and leaves room for 34: the three dots and the last 31 of the path.
  if (shown.size() > room) shown = "..." + shown.substr(shown.size() - (room - 3));
  return lead + shown;
}

// The two environment values are kept as the pointers getenv returns, null when unset, so they
// hold only while the environment is left unchanged.
Surroundings here() {
  Surroundings where;
  where.current = fs::current_path();
  // With an error code, a link that cannot be read leaves the program path empty instead of
  // throwing.
  std::error_code ec;
  where.program = fs::read_symlink("/proc/self/exe", ec);
  where.xdg_data_home = std::getenv("XDG_DATA_HOME");
  where.home = std::getenv("HOME");
  return where;
}

// An empty result means go on and start; machine is assigned only on that path.
std::optional<int> prepare(const std::vector<std::string>& arguments, Machine& machine) {
  const Options options = parse(arguments);
  switch (options.action) {
    case Action::kHelp:
      std::fputs(help_text().c_str(), stdout);
      return 0;
    case Action::kVersion:
      std::fputs(version_text().c_str(), stdout);
      return 0;
    case Action::kRefuse:
      std::fprintf(stderr, "NUVIR: %s\nTry 'NUVIR --help'.\n", options.error.c_str());
      return 2;
    case Action::kSetUp:
    case Action::kStart:
      break;
  }
  try {
    const Surroundings where = here();
    std::vector<std::string> warnings;
    if (options.action == Action::kSetUp) {
      warnings = set_up_only(options, where);
    } else {
      machine = choose_machine_folder(options, where);
      warnings = machine.warnings;
    }
    for (const std::string& w : warnings) std::fprintf(stderr, "NUVIR: %s\n", w.c_str());
    // A set-up that ended with warnings still counts as done and returns 0.
    if (options.action == Action::kSetUp) return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "NUVIR: %s\n", e.what());
    return 2;
  }
  return std::nullopt;
}

}  // namespace launch
