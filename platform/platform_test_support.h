#pragma once
// Shared by the platform tests: a screen row as 80 characters, the failure number an action
// throws, and a machine folder with drives A, B and C (D's folder missing).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/drives.h"
#include "platform/failure.h"
#include "platform/screen.h"
#include "tests/support/temp_folder.h"

namespace platform::testing {

inline std::string padded(std::string s) {
  s.resize(kCols, ' ');
  return s;
}

// The number of the Failure the action throws, 0 when it throws none.
inline int failure_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& f) {
    return f.number();
  }
  return 0;
}

class MachineFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<test_support::TempFolder>("nuvir-platform");
    machine_ = scratch_->path();
    for (const char* d : {"A", "B", "C"}) std::filesystem::create_directory(machine_ / d);
    drives_ = std::make_unique<Drives>(read_drive_map(machine_));
  }
  void TearDown() override {
    drives_.reset();
    scratch_.reset();
  }

  std::unique_ptr<test_support::TempFolder> scratch_;
  std::filesystem::path machine_;
  std::unique_ptr<Drives> drives_;
};

}  // namespace platform::testing
