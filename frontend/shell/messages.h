#pragma once
// The shell message table: texts 1 to 7 report the failure kinds of a guarded file
// operation, 8 to 10 the name rules of the data set prompts.
#include <array>
#include <string>

namespace shell {

inline constexpr int kMessageCount = 10;
std::array<std::string, kMessageCount> shell_message_table();

}  // namespace shell
