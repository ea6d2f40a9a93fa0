// A text of fixed capacity: the run's texts live in space set aside for them,
// never on the heap.
#pragma once

#include <stddef.h>

#include "platform/text.h"

namespace runtime {

template <size_t CAPACITY>
class TextBuffer {
public:
    // False, with nothing added, when the text would not fit.
    [[nodiscard]] bool append(Text text) {
        if (text.size > CAPACITY - size_) return false;
        __builtin_memcpy(data_ + size_, text.data, text.size);
        size_ += text.size;
        return true;
    }
    [[nodiscard]] bool append(char c) { return append(Text(&c, 1)); }
    void clear() { size_ = 0; }
    // Keeps the first size characters (all of them when there are fewer).
    void cut(size_t size) {
        if (size < size_) size_ = size;
    }
    Text text() const { return Text(data_, size_); }

private:
    // Only the first size_ bytes are ever read: the rest is left as it is,
    // so that a text made afresh for each line costs no clearing.
    // cppcheck-suppress uninitMemberVarPrivate ; left uninitialised on purpose, as above
    char data_[CAPACITY];
    size_t size_ = 0;
};

}  // namespace runtime
