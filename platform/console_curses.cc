#include "platform/console_curses.h"

#include <curses.h>
#include <term.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace platform {

namespace {

// ---- Restoring the terminal on every way out ----

std::atomic<bool> g_curses_active{false};

void restore_terminal() {
  if (g_curses_active.exchange(false)) endwin();
}

extern "C" void restore_and_reraise(int sig) {
  restore_terminal();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// While work is kept, Ctrl+C, SIGTERM and SIGHUP are only noted here; the waits act on them.
std::atomic<bool> g_keeping_work{false};
std::atomic<bool> g_interrupted{false};
std::atomic<int> g_end_signal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

extern "C" void note_or_end(int sig) {
  if (!g_keeping_work) {
    restore_and_reraise(sig);
    return;
  }
  if (sig == SIGINT)
    g_interrupted = true;
  else
    g_end_signal = sig;
}

void install_restorers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(restore_terminal);
  struct sigaction sa {};
  sa.sa_handler = restore_and_reraise;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT}) sigaction(sig, &sa, nullptr);
  // Not restarted: a noted signal makes the waiting terminal read return, so the wait sees it.
  sa.sa_handler = note_or_end;
  sa.sa_flags = SA_NODEFER;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

// ---- Drawing ----

// The PC character set: what each byte of a cell looks like, so that no raw control byte
// ever reaches the terminal.
constexpr const char* kCodePage437[256] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",  "►",  "◄", "↕",
    "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼", " ", "!", "\"", "#",  "$", "%",
    "&", "'", "(", ")", "*", "+", ",", "-", ".", "/", "0", "1", "2", "3", "4", "5",  "6",  "7", "8",
    "9", ":", ";", "<", "=", ">", "?", "@", "A", "B", "C", "D", "E", "F", "G", "H",  "I",  "J", "K",
    "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[",  "\\", "]", "^",
    "_", "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n",  "o",  "p", "q",
    "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂", "Ç", "ü",  "é",  "â", "ä",
    "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å", "É", "æ", "Æ", "ô", "ö",  "ò",  "û", "ù",
    "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ", "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º",  "¿",  "⌐", "¬",
    "½", "¼", "¡", "«", "»", "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║",  "╗",  "╝", "╜",
    "╛", "┐", "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═",  "╬",  "╧", "╨",
    "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀", "α",  "ß",  "Γ", "π",
    "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩", "≡", "±", "≥", "≤",  "⌠",  "⌡", "÷",
    "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", " ",
};

// PC colour numbers to curses colours (the PC counts blue, green, cyan, red, ...).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

constexpr char kEnlarge1[] = "Please enlarge the terminal";
constexpr char kEnlarge2[] = "to at least 80 x 25.";

// A private key code for Ctrl+End on terminals whose description lacks it.
constexpr int kCtrlEndCode = KEY_MAX + 0x400;

class CursesConsole final : public Console {
 public:
  CursesConsole() {
    std::setlocale(LC_CTYPE, "");  // wide characters only; numbers keep the C locale
    if (initscr() == nullptr) throw std::runtime_error("cannot start the terminal");
    g_curses_active = true;
    install_restorers();
    cbreak();  // Ctrl+C still interrupts
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    set_escdelay(25);
    colours_ = has_colors();
    if (colours_) start_color();
    learn_ctrl_end();
  }
  ~CursesConsole() override { restore_terminal(); }

  Key read_key() override {
    for (int failed_reads = 0;;) {
      if (auto k = noted_signal()) return *k;
      present();
      if (auto k = next_key()) return *k;
      // A blocking read fails when a noted signal interrupts it, and for good when the
      // terminal has gone (its input closed): end then rather than spin.
      failed_reads = input_failed_ ? failed_reads + 1 : 0;
      if (failed_reads > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (failed_reads > 500) throw EndRequested(SIGHUP);
    }
  }

  std::optional<Key> poll_key() override {
    if (auto k = noted_signal()) return k;
    if (screen_.version() != drawn_version_) present();
    nodelay(stdscr, TRUE);
    std::optional<Key> k = next_key();
    nodelay(stdscr, FALSE);
    return k;
  }

  void keep_work(bool on) override {
    Console::keep_work(on);
    g_interrupted = false;
    g_keeping_work = on;
  }

  void beep() override { ::beep(); }

  void present() override {
    int height = 0, width = 0;
    getmaxyx(stdscr, height, width);
    erase();
    if (height < kRows || width < kCols) {
      too_small_ = true;
      curs_set(0);
      mvaddnstr(0, 0, kEnlarge1, width);
      if (height > 1) mvaddnstr(1, 0, kEnlarge2, width);
      if (height > 2) {
        const std::string now =
            "It is now " + std::to_string(width) + " x " + std::to_string(height) + ".";
        mvaddnstr(2, 0, now.c_str(), width);
      }
      refresh();
      return;
    }
    too_small_ = false;
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kCols; ++c) draw_cell(r, c, screen_.at(r, c));
    }
    if (!screen_.key_line_hidden()) draw_key_line();
    attrset(A_NORMAL);
    curs_set(1);
    move(screen_.row() - 1, (screen_.wrap_pending() ? kCols : screen_.col()) - 1);
    refresh();
    drawn_version_ = screen_.version();
  }

 private:
  void draw_cell(int r, int c, const Cell& cell) {
    attrset(attributes(cell.colour));
    const char* glyph = kCodePage437[static_cast<unsigned char>(cell.ch)];
    if (mvaddstr(r - 1, c - 1, glyph) == ERR) {
      const auto u = static_cast<unsigned char>(cell.ch);
      mvaddch(r - 1, c - 1, (u >= 32 && u < 127) ? u : '?');
    }
  }

  // Labels of the PC's function-key line, shown on row 25 until NUVIR hides it.
  void draw_key_line() {
    for (int n = 1; n <= 10; ++n) {
      const int col = (n - 1) * 8;
      attrset(attributes(kNormal));
      mvaddstr(kRows - 1, col, std::to_string(n).c_str());
      attrset(attributes(kInverse));
      const int label = n < 10 ? 6 : 5;
      mvaddstr(kRows - 1, col + (n < 10 ? 1 : 2), std::string(label, ' ').c_str());
      attrset(attributes(kNormal));
      addch(' ');
    }
  }

  attr_t attributes(Colour colour) {
    attr_t a = A_NORMAL;
    if (!colours_) {
      if (colour.bg != 0) a |= A_REVERSE;
      if (colour.fg >= 8) a |= A_BOLD;
      return a;
    }
    short fg = kCursesColour[colour.fg & 7];
    if (colour.fg >= 8) {
      if (COLORS >= 16)
        fg = static_cast<short>(fg + 8);
      else
        a |= A_BOLD;
    }
    const short bg = kCursesColour[colour.bg & 7];
    auto [it, fresh] = pairs_.try_emplace({fg, bg}, static_cast<short>(pairs_.size() + 1));
    if (it->second >= COLOR_PAIRS) return a | (colour.bg != 0 ? A_REVERSE : A_NORMAL);
    if (fresh) init_pair(it->second, fg, bg);
    return a | COLOR_PAIR(it->second);
  }

  // Ctrl+End has no code of its own in curses: it is the extended key kEND5 where the
  // terminal description has one, and the xterm and rxvt sequences otherwise.
  void learn_ctrl_end() {
    const char* cap = tigetstr(const_cast<char*>("kEND5"));
    if (cap != nullptr && cap != reinterpret_cast<char*>(-1)) {
      const int code = key_defined(cap);
      if (code > 0) ctrl_end_.insert(code);
    }
    for (const char* seq : {"\033[1;5F", "\033[8^", "\033[4;5~"}) {
      const int code = key_defined(seq);
      if (code > 0) {
        ctrl_end_.insert(code);
      } else if (code == 0 && define_key(seq, kCtrlEndCode) == OK) {
        ctrl_end_.insert(kCtrlEndCode);
      }
    }
  }

  // Ctrl+C as a key, or the end of the program asked for by a signal noted while work is kept.
  static std::optional<Key> noted_signal() {
    if (const int sig = g_end_signal) throw EndRequested(sig);
    if (g_interrupted.exchange(false)) return key::character(key::kCtrlC);
    return std::nullopt;
  }

  std::optional<Key> next_key() {
    wint_t ch = 0;
    const int got = get_wch(&ch);
    input_failed_ = got == ERR;
    if (got == ERR) return std::nullopt;
    if (got == KEY_CODE_YES) {
      if (ch == KEY_RESIZE) {
        present();
        return std::nullopt;
      }
      if (too_small_) return std::nullopt;  // nothing is seen: nothing is taken
      return function_key(static_cast<int>(ch));
    }
    if (too_small_) return std::nullopt;
    return typed(ch);
  }

  std::optional<Key> function_key(int code) const {
    using namespace key;
    if (code >= KEY_F(1) && code <= KEY_F(10)) return function(code - KEY_F(0));
    switch (code) {
      case KEY_ENTER:
        return kEnterKey;
      case KEY_BACKSPACE:
        return key::character(kBackspace);
      case KEY_BTAB:
        return extended(kShiftTab);
      case KEY_UP:
        return extended(kUp);
      case KEY_DOWN:
        return extended(kDown);
      case KEY_LEFT:
        return extended(kLeft);
      case KEY_RIGHT:
        return extended(kRight);
      case KEY_HOME:
      case KEY_A1:
        return extended(kHome);
      case KEY_END:
      case KEY_C1:
        return extended(kEnd);
      case KEY_PPAGE:
      case KEY_A3:
        return extended(kPgUp);
      case KEY_NPAGE:
      case KEY_C3:
        return extended(kPgDn);
      case KEY_IC:
        return extended(kIns);
      case KEY_DC:
        return extended(kDel);
      default:
        break;
    }
    if (ctrl_end_.count(code) != 0) return extended(kCtrlEnd);
    if (const char* name = keyname(code); name != nullptr && std::strcmp(name, "kEND5") == 0)
      return extended(kCtrlEnd);
    return std::nullopt;  // a key the PC keyboard does not have
  }

  static std::optional<Key> typed(wint_t ch) {
    using namespace key;
    switch (ch) {
      case L'\r':
      case L'\n':
        return kEnterKey;
      case 127:
      case 8:
        return key::character(kBackspace);
      default:
        break;
    }
    if (ch < 128) return Key{static_cast<int>(ch), 0};
    return std::nullopt;  // only the ASCII characters are typed
  }

  bool colours_ = false;
  bool too_small_ = false;
  bool input_failed_ = false;
  std::uint64_t drawn_version_ = ~std::uint64_t{0};
  std::map<std::pair<short, short>, short> pairs_;
  std::set<int> ctrl_end_;
};

}  // namespace

std::unique_ptr<Console> make_curses_console() {
  return std::make_unique<CursesConsole>();
}

}  // namespace platform
