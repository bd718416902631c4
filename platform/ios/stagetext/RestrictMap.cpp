#include "platform/ios/stagetext/RestrictMap.h"

#include <cstring>

#include "vm/gc/SystemAlloc.h"

namespace vyr {

void RestrictMap::SystemFree::operator()(uint8_t* map) const
{
    TVgc::systemFree(map);
}

RestrictMap::RestrictMap(std::u16string_view restrict, bool enabled) : m_enabled(enabled)
{
    if (restrict.empty())
        return;
    // Without memory the map stays absent, which refuses every unit while
    // enabled: the safe side for a filter.
    m_map.reset(static_cast<uint8_t*>(
        TVgc::systemAlloc(kMapSize, TVgc::kSystemAllocZero | TVgc::kSystemAllocCanFail)));
    if (m_map)
        build(restrict);
}

void RestrictMap::build(std::u16string_view restrict)
{
    if (restrict.front() == u'^')
        setAll(true);
    bool on = true;
    bool escape = false;
    bool range = false;
    char16_t last = 0;
    for (const char16_t unit : restrict) {
        if (unit == 0)
            break;
        if (!escape && unit == u'-') {
            range = true;
        } else if (!escape && unit == u'\\') {
            escape = true;
        } else if (!escape && unit == u'^') {
            // The leading "^" is read here too: after setAll it turns what
            // follows into exclusions.
            on = !on;
        } else {
            if (range) {
                setRange(last, unit, on);
                // A "-" right after a range starts the next one at unit 0.
                last = 0;
            } else {
                setCode(unit, on);
                last = unit;
            }
            escape = false;
            range = false;
        }
    }
}

void RestrictMap::setRange(char16_t first, char16_t last, bool on)
{
    // Counted in 32 bits so that a range ending at 0xffff ends there.
    for (uint32_t unit = first; unit <= last; ++unit)
        setCode(static_cast<char16_t>(unit), on);
}

bool RestrictMap::isCharAvailable(char16_t unit, bool ignoreCase) const
{
    if (!m_enabled)
        return true;
    if (!m_map)
        return false;
    if (m_map.get()[unit >> 3] & (1u << (unit & 7)))
        return true;
    if (ignoreCase) {
        if (unit >= u'A' && unit <= u'Z')
            return isCharAvailable(static_cast<char16_t>(unit + 32), false);
        if (unit >= u'a' && unit <= u'z')
            return isCharAvailable(static_cast<char16_t>(unit - 32), false);
    }
    return false;
}

void RestrictMap::setCode(char16_t unit, bool on)
{
    if (!m_map)
        return;
    uint8_t& byte = m_map.get()[unit >> 3];
    const uint8_t bit = static_cast<uint8_t>(1u << (unit & 7));
    byte = on ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
}

void RestrictMap::setAll(bool on)
{
    if (m_map)
        std::memset(m_map.get(), on ? 0xff : 0, kMapSize);
}

} // namespace vyr
