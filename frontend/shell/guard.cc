/*
 * Sorts failure numbers into kinds and lets an armed guard record one. The switch alone decides
 * what a guarded step can absorb: a number without a case gives kNone and is passed on.
 */
#include "frontend/shell/guard.h"

#include "platform/failure.h"

namespace shell {

FailureKind failure_kind_of(int number) {
  namespace f = platform::failure;
  switch (number) {
    case f::kFileNotFound:
      return kind::kNotFound;
    case f::kBadFileNameOrNumber:
    case f::kBadFileName:
    case f::kPathNotFound:
      return kind::kBadName;
    case f::kDiskFull:
      return kind::kDiskFull;
    case f::kPermissionDenied:
      return kind::kWriteProtected;
    case f::kDiskNotReady:
      return kind::kNotReady;
    case f::kDeviceUnavailable:
      return kind::kUnavailable;
    case f::kDeviceIo:
      return kind::kDeviceIo;
    default:
      return kind::kNone;
  }
}

bool Guard::absorb(int number) {
  const FailureKind k = failure_kind_of(number);
  // On false the state is unchanged and the caller must let the failure go on.
  if (!armed() || k == kind::kNone) return false;
  state_ = k;
  return true;
}

}  // namespace shell
