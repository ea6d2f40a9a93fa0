// The program's texts: views of characters owned elsewhere, compared by
// their own characters only.
#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, AMadeTextIsEmpty) {
    const Text made;
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(made.size, 0u);
    EXPECT_TRUE(made == "");
    EXPECT_FALSE(made == " ");
}

// A view cut from a longer text ends where it says: the characters after
// it, which its owner still holds, are never part of a comparison.
TEST(Text, ComparesOnlyItsOwnCharacters) {
    struct Case {
        Text text;
        Text other;
        bool starts_with;
        bool equal;
    };
    const Case cases[] = {
        {"NO87=x", "NO87=", true, false},
        {"NO87=", "NO87=", true, true},
        {"NO87", "NO87=", false, false},
        {Text("NO87=x", 3), "NO87=", false, false},
        {Text("NO87=x", 5), "NO87=", true, true},
        {Text("/?  ", 2), "/?", true, true},
        {"/", "/?", false, false},
        {"abc", "abd", false, false},
        {"abc", "", true, false},
        {"", "", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text.starts_with(c.other), c.starts_with) << c.text.data << " / " << c.other.data;
        EXPECT_EQ(c.text == c.other, c.equal) << c.text.data << " / " << c.other.data;
    }
}

}  // namespace
