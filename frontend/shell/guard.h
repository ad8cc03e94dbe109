#pragma once
// The words of guarded disk operations: the program place a step runs at, the failure number
// a step raises, the failure kind a guarded step turns one into, and the guarded state.
#include <compare>

namespace shell {

// A program place: the number the stop notice names for the step that was running. Every
// place stands once in places.h.
struct Place {
  constexpr Place(int n = 0) : number(n) {}
  int number;
  friend constexpr bool operator==(Place, Place) = default;
};

// The number of a failure as the failure handler shows it (platform::failure).
struct FailureNumber {
  constexpr explicit FailureNumber(int n) : value(n) {}
  int value;
  friend constexpr bool operator==(FailureNumber, FailureNumber) = default;
};

// Failures the shell raises itself: reading past the end of a file that must hold more lines.
inline constexpr int kInputPastEnd = 62;

// What a guarded operation ended in: none, or the kind of the failure it absorbed. The value
// of a kind is the number of the shell message that reports it.
namespace kind {
enum FailureKind : int {
  kNone = 0,
  kNotFound = 1,
  kBadName = 2,
  kDiskFull = 3,
  kWriteProtected = 4,
  kNotReady = 5,
  kUnavailable = 6,
  kDeviceIo = 7,
};
}  // namespace kind
using kind::FailureKind;

// The shell message that reports a kind.
constexpr int message_of(FailureKind k) {
  return static_cast<int>(k);
}

// The kind of a failure number, or kNone for a number that is never absorbed.
FailureKind failure_kind_of(int number);

// Not armed, armed, or holding the kind of an absorbed failure. `guarded` arms it for the
// length of one operation.
class Guard {
 public:
  void arm() { state_ = kArmed; }
  void disarm() { state_ = kNotArmed; }
  bool armed() const { return state_ == kArmed; }
  // kNone while armed or not armed, else the kind held.
  FailureKind kind() const { return state_ > 0 ? static_cast<FailureKind>(state_) : kind::kNone; }
  // Armed and a number of the table: the kind is recorded (and the state is no longer armed).
  bool absorb(int number);

 private:
  static constexpr int kNotArmed = -1;
  static constexpr int kArmed = 0;
  int state_ = kNotArmed;
};

}  // namespace shell
