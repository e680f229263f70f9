// The program's version, which the start-up gives to the suite and the reports write into their
// files.
#pragma once

namespace app {

// The program version given to the suite's start-up and kept in _wer_fifo.
inline constexpr const char* kVersion = "36.08b";

}  // namespace app
