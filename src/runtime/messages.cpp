/*
 * Finds a run-time error's text by number, with UNPRINTABLE_ERROR for unlisted numbers.
 */
#include "runtime/messages.h"

namespace runtime {

Text message_text(uint8_t number) {
    for (const RunTimeMessage& message : RUN_TIME_MESSAGES) {
        if (message.number == number) return message.text;
    }
    return UNPRINTABLE_ERROR;
}

}  // namespace runtime
