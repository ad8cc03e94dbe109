#pragma once
// Texts that the engine's run tests expect around a report.
#include <string>

namespace zelk::testing {

// zelk's console line at every orderly end.
inline const std::string kStop = "Stop - Program terminated.\r\n";
// What the front end writes into OUTPUT.RES before a run; zelk leaves it when it writes nothing.
inline const std::string kFrontEndNotice = std::string(25, ' ') + "Runtime Error in NUVIR\r\n" +
                                           std::string(22, ' ') +
                                           "Please check your input data\r\n";

}  // namespace zelk::testing
