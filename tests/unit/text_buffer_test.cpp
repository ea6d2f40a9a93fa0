// Texts of fixed capacity: what fits is kept whole, what does not is left out
// whole, and nothing is written past the end.
#include "runtime/text_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string shown(Text text) { return {text.data, text.size}; }

TEST(TextBuffer, KeepsWhatFitsAndRefusesTheRestWhole) {
    runtime::TextBuffer<5> buffer;
    EXPECT_TRUE(buffer.append("ab"));
    EXPECT_FALSE(buffer.append("cdef"));  // one too many
    EXPECT_EQ(shown(buffer.text()), "ab");
    EXPECT_TRUE(buffer.append('c'));
    EXPECT_TRUE(buffer.append("de"));  // exactly full
    EXPECT_FALSE(buffer.append('f'));
    EXPECT_TRUE(buffer.append(""));
    EXPECT_EQ(shown(buffer.text()), "abcde");
    buffer.cut(9);
    EXPECT_EQ(shown(buffer.text()), "abcde");
    buffer.cut(2);
    EXPECT_EQ(shown(buffer.text()), "ab");
    EXPECT_TRUE(buffer.append("xyz"));
    EXPECT_EQ(shown(buffer.text()), "abxyz");
    buffer.clear();
    EXPECT_TRUE(buffer.text().empty());
    EXPECT_FALSE(buffer.append("123456"));
    EXPECT_TRUE(buffer.append("12345"));
    EXPECT_EQ(shown(buffer.text()), "12345");
}

}  // namespace
