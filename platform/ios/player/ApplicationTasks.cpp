/*
 * Holds one plain pointer without a lock and without ownership: installing another simply replaces
 * it.
 */
#include "platform/ios/player/ApplicationTasks.h"

namespace vyr {

namespace {

ApplicationTasks* g_tasks = nullptr;

} // namespace

ApplicationTasks* ApplicationTasks::installed()
{
    return g_tasks;
}

void ApplicationTasks::install(ApplicationTasks* tasks)
{
    g_tasks = tasks;
}

} // namespace vyr
