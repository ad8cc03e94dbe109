#pragma once
// A failure of a file or device operation, numbered as NUVIR's failure handler knows them.
#include <stdexcept>
#include <string>

namespace platform {

namespace failure {
inline constexpr int kBadFileNameOrNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;  // reading a file opened for writing, or the reverse
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIo = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;  // for callers that need a line that is not there
inline constexpr int kBadFileName = 64;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kPathNotFound = 76;
}  // namespace failure

class Failure : public std::runtime_error {
 public:
  explicit Failure(int number, const std::string& what = {})
      : std::runtime_error(what.empty() ? "failure " + std::to_string(number) : what),
        number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

}  // namespace platform
