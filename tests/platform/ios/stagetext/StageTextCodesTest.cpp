/*
 * Runs each StageTextCodes mapping over its codes from 0 upwards and compares the results with the
 * platform's numbers, then tries codes outside the table.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ios/stagetext/StageTextCodes.h"

namespace vyr::test {
namespace {

TEST(StageTextCodes, CodesTakeThePlatformsValuesAndOthersItsDefault)
{
    // The position in values is the code, so order matters: textAlign code 1, right, expects 2.
    const struct {
        int32_t (*map)(int32_t);
        const char* property;
        std::vector<int32_t> values; // for codes 0, 1, ...
    } cases[] = {
        {&StageTextCodes::returnKeyType, "returnKeyLabel", {0, 9, 1, 4, 6}},
        // left, right, center, justify, start, end
        {&StageTextCodes::textAlignment, "textAlign", {0, 2, 1, 0, 0, 2}},
        {&StageTextCodes::keyboardType, "softKeyboardType", {0, 2, 3, 4, 6, 7}},
        {&StageTextCodes::autocapitalizationType, "autoCapitalize", {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        for (int32_t code = 0; code < int32_t(c.values.size()); ++code)
            EXPECT_EQ(c.map(code), c.values[size_t(code)]) << c.property << " " << code;
        // The first code past the row and -1 probe both ends; both must give 0.
        EXPECT_EQ(c.map(int32_t(c.values.size())), 0) << c.property;
        EXPECT_EQ(c.map(-1), 0) << c.property;
    }
}

} // namespace
} // namespace vyr::test
