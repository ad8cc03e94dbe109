#pragma once
// Keys as the PC keyboard delivers them: a character code, or code 0 with a scan code for
// the extended keys.
namespace platform {

struct Key {
  int code = 0;
  int scan = 0;
  bool extended() const { return code == 0; }
  friend bool operator==(const Key&, const Key&) = default;
};

namespace key {
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kEscape = 27;
// Ctrl+C, while the program keeps work (Console::keep_work); otherwise it ends the program.
inline constexpr int kCtrlC = 3;

// Scan codes of the extended keys.
inline constexpr int kShiftTab = 15;
inline constexpr int kF1 = 59;  // F1..F10 are 59..68
inline constexpr int kF10 = 68;
inline constexpr int kHome = 71;
inline constexpr int kUp = 72;
inline constexpr int kPgUp = 73;
inline constexpr int kLeft = 75;
inline constexpr int kRight = 77;
inline constexpr int kEnd = 79;
inline constexpr int kDown = 80;
inline constexpr int kPgDn = 81;
inline constexpr int kIns = 82;
inline constexpr int kDel = 83;
inline constexpr int kCtrlEnd = 117;

constexpr Key character(char c) {
  return Key{static_cast<unsigned char>(c), 0};
}
constexpr Key extended(int scan) {
  return Key{0, scan};
}
// Function key n = 1..10.
constexpr Key function(int n) {
  return Key{0, kF1 + n - 1};
}
// The function-key number 1..10 of a key, or 0.
constexpr int function_number(Key k) {
  return (k.code == 0 && k.scan >= kF1 && k.scan <= kF10) ? k.scan - kF1 + 1 : 0;
}
inline constexpr Key kEnterKey{kEnter, 0};
}  // namespace key

}  // namespace platform
