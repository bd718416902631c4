#include "platform/ios/stage/CTUtilities.h"

#include <algorithm>
#include <vector>

#include "platform/host/iokit/PowerSources.h"
#include "platform/host/uikit/DeviceProfile.h"
#include "platform/ios/system/CTAppDescriptor.h"

namespace vyr {

namespace {

std::vector<std::string> excludedEntries(const std::string& list)
{
    std::vector<std::string> entries;
    for (size_t start = 0; start <= list.size();) {
        const size_t end = std::min(list.find(' ', start), list.size());
        if (end > start)
            entries.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

bool modelMatches(const std::string& entry, const std::string& model)
{
    if (entry.find(',') != std::string::npos)
        return model == entry;
    return model.rfind(entry, 0) == 0;
}

} // namespace

bool CTUtilities::isHighResSupported()
{
    static const bool supported =
        decideHighResSupported(&CTAppDescriptor::activeDescriptor(), host::DeviceProfile::current());
    return supported;
}

double CTUtilities::scale()
{
    static const double decided = scaleFor(isHighResSupported(), host::DeviceProfile::current());
    return decided;
}

bool CTUtilities::decideHighResSupported(CTAppDescriptor* descriptor, const host::DeviceProfile& device)
{
    if (!descriptor)
        return false;
    const bool supported = descriptor->displayMode() == "high";
    const std::optional<std::string> excluded = descriptor->displayModeExcludedDevices();
    if (!excluded || device.scale <= 1 || device.machine.empty())
        return supported;
    for (const std::string& entry : excludedEntries(*excluded)) {
        if (modelMatches(entry, device.machine))
            return !supported;
    }
    return supported;
}

double CTUtilities::scaleFor(bool highRes, const host::DeviceProfile& device) { return highRes ? device.scale : 1.0; }

float CTUtilities::currentCapacity() { return powerSourceGet("Current Capacity"); }

float CTUtilities::maxCapacity() { return powerSourceGet("Max Capacity"); }

float CTUtilities::powerSourceGet(const std::string& key)
{
    const auto description = host::PowerSources::current().firstSourceDescription();
    if (!description)
        return 0;
    const auto found = description->find(key);
    return found == description->end() ? 0 : found->second;
}

} // namespace vyr
