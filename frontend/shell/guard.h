#pragma once
// The guarded state of disk operations: not armed, armed, or holding the failure kind 1 to 7
// of an absorbed failure. A screen arms it right before an operation it wants to guard and
// reads it afterwards.
namespace shell {

// Failure kinds; kind k is reported by shell message k.
namespace kind {
inline constexpr int kNotFound = 1;
inline constexpr int kBadName = 2;
inline constexpr int kDiskFull = 3;
inline constexpr int kWriteProtected = 4;
inline constexpr int kNotReady = 5;
inline constexpr int kUnavailable = 6;
inline constexpr int kDeviceIo = 7;
}  // namespace kind

// The failure kind of a failure number, or 0 for a number that is never absorbed.
int failure_kind_of(int number);

class Guard {
 public:
  void arm() { state_ = kArmed; }
  void disarm() { state_ = kNotArmed; }
  bool armed() const { return state_ == kArmed; }
  // 0 while armed or not armed, else the kind held.
  int kind() const { return state_ > 0 ? state_ : 0; }
  // Armed and a number of the table: the kind is recorded (and the state is no longer armed).
  bool absorb(int number);

 private:
  static constexpr int kNotArmed = -1;
  static constexpr int kArmed = 0;
  int state_ = kNotArmed;
};

}  // namespace shell
