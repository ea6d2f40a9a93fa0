// Asking for help: the one thing the command line can change. A user who
// asks the way the system's conventions say gets the usage or the version and
// no month; any other argument is ignored, as it always was.
#pragma once

#include "platform/backend.h"
#include "platform/text.h"

namespace runtime {

enum class HelpRequest { none, usage, version };

HelpRequest help_request(const platform::CommandLine& line);

// What the answer to a request prints, with the system's line ends.
Text help_text(HelpRequest request, platform::HelpConvention convention);

}  // namespace runtime
