#include "frontend/shell/messages.h"

namespace shell {

namespace {

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

std::array<std::string, kMessageCount> shell_message_table() {
  // Padded to 59 so a shorter message overwrites a longer one; number 10 has always been 58.
  return {
      padded("This data set does not exist. Choose another name.", 59),
      padded("This file has not been named correctly.", 59),
      padded("The selected disk is full.", 59),
      padded("The selected disk is write protected.", 59),
      padded("Make sure disk is inserted properly & drive door is closed.", 59),
      padded("The selected disk drive is not available for the system.", 59),
      padded("The diskette you have inserted has not been formatted.", 59),
      padded("Both data set names are identical. Choose another name.", 59),
      padded("The extension '.RES' is reserved. Choose another extension.", 59),
      padded("You have not chosen a name for your data.", 58),
  };
}

}  // namespace shell
