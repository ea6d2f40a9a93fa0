// Numbers as the console writes them.
#include "runtime/console.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(NumberToText, SignPositionThenDigits) {
    const std::pair<float, std::string> cases[] = {
        {0.0f, " 0"},   {7.0f, " 7"},     {9.0f, " 9"},  {10.0f, " 10"},           {31.0f, " 31"},
        {99.0f, " 99"}, {100.0f, " 100"}, {-5.0f, "-5"}, {1234567.0f, " 1234567"}, {2.75f, " 2"}};
    for (const auto& [value, text] : cases) {
        const runtime::NumberText shown = runtime::number_to_text(value);
        EXPECT_EQ(std::string(shown.text().data, shown.text().size), text) << value;
    }
}

}  // namespace
