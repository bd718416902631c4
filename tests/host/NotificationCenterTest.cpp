/*
 * Checks that a posted notice reaches the observers of its name in the order they were added, and
 * that one of them may remove another during delivery. The handlers write into a shared log passed
 * as context, which also carries the removal to perform.
 */
#include <gtest/gtest.h>

#include "host/foundation/NotificationCenter.h"

namespace host {
namespace {

struct NoticeLog {
    NotificationCenter* center = nullptr;
    std::vector<std::string> told;
    // An observer's handle, or 0 to remove nobody.
    int32_t removeOnNotice = 0;
};

void noteFirst(void* context, const void*)
{
    auto* log = static_cast<NoticeLog*>(context);
    log->told.push_back("first");
    if (log->removeOnNotice)
        log->center->removeObserver(log->removeOnNotice);
}

void noteSecond(void* context, const void*) { static_cast<NoticeLog*>(context)->told.push_back("second"); }

TEST(NotificationCenterTest, ObserversOfTheNameAreToldInOrderUntilRemoved)
{
    NotificationCenter center;
    NoticeLog log;
    log.center = &center;
    center.addObserver("Changed", noteFirst, &log);
    const int32_t second = center.addObserver("Changed", noteSecond, &log);
    center.addObserver("Other", noteSecond, &log);

    center.post("Changed", nullptr);
    EXPECT_EQ(log.told, (std::vector<std::string>{"first", "second"}));

    log.told.clear();
    log.removeOnNotice = second;
    // The first handler removes the second before its turn, so delivery must skip it.
    center.post("Changed", nullptr);
    EXPECT_EQ(log.told, (std::vector<std::string>{"first"})) << "removed while the notice was being told";
    center.post("Unobserved", nullptr);
    EXPECT_EQ(log.told.size(), 1u);
}

} // namespace
} // namespace host
