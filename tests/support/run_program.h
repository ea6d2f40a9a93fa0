// A whole run of the program in-process, on the test backend.
#pragma once

#include <string>

#include "platform/test/test_backend.h"

namespace testing_support {

// The file a run writes: DAILY.DAT in the test backend's current folder.
inline const std::string DAILY = "/work/DAILY.DAT";

// The exit code of the run, or -1 when it ended on a stop request.
int run_program(platform::TestBackend& backend);

}  // namespace testing_support
