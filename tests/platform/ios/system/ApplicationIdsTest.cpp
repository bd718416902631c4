/*
 * Checks which application and publisher ids are accepted, and that deriving an id answers with a
 * negative code or null. The derive calls combine bad ids with a buffer size of zero, so the codes
 * also show which check comes first.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ios/system/ApplicationIds.h"

namespace vyr {
namespace {

TEST(ApplicationIdsTest, ApplicationAndPublisherIds)
{
    // The runs of 212 and 213 letters sit on either side of the length limit.
    const std::pair<std::string, bool> applicationIds[] = {
        {"com.example.Game-2", true}, {std::string(212, 'a'), true}, {std::string(213, 'a'), false},
        {"com.example_game", false},  {"", false},                   {"caf\xC3\xA9", false},
        {"a b", false},
    };
    for (const auto& [id, valid] : applicationIds)
        EXPECT_EQ(ApplicationIds::isValidApplicationId(id), valid) << id;

    // These are exactly 40 hex digits in mixed case; a publisher id that is not empty needs them
    // followed by .1 and nothing more.
    const std::string digits = "0123456789abcdefABCDEF0123456789abcdef01";
    const std::pair<std::string, bool> publisherIds[] = {
        {"", true},          {digits + ".1", true},        {digits + ".2", false},
        {digits, false},     {digits + ".1x", false},       {"g" + digits.substr(1) + ".1", false},
    };
    for (const auto& [id, valid] : publisherIds)
        EXPECT_EQ(ApplicationIds::isValidPublisherId(id), valid) << id;
}

TEST(ApplicationIdsTest, NoIdentifierIsDerivedOnThisDevice)
{
    const std::string publisher = std::string(40, 'f') + ".1";
    char buffer[64];
    EXPECT_EQ(ApplicationIds::derivedIdLength("app", publisher), -3);
    EXPECT_EQ(ApplicationIds::derivedIdLength("app_", publisher), -1);
    EXPECT_EQ(ApplicationIds::derivedIdLength("app", "ff.1"), -2);
    EXPECT_EQ(ApplicationIds::deriveId("app", "", buffer, sizeof buffer), -3);
    // The same ids gave -3 with a real buffer, so the size is checked before that answer; the next
    // line shows that a bad application id is reported ahead of the size.
    EXPECT_EQ(ApplicationIds::deriveId("app", "", buffer, 0), -4);
    EXPECT_EQ(ApplicationIds::deriveId("", "", buffer, 0), -1);
    EXPECT_EQ(ApplicationIds::derivedIdString(nullptr, "app", publisher.c_str()), nullptr);
}

} // namespace
} // namespace vyr
