// The message text of a run-time error number.
#include "runtime/run_time_errors.h"

namespace runtime {

Text message_text(RunTimeError number) {
    for (const RunTimeMessage& message : RUN_TIME_MESSAGES) {
        if (message.number == number) return message.text;
    }
    return UNPRINTABLE_ERROR;
}

}  // namespace runtime
