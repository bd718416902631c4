/*
 * Looks a requested window name up in a linear list and, on a miss, stores a new random name for
 * it.
 */
#include "player/core/net/WindowNameTable.h"

#include <strings.h>

#include <cstdint>

#include "player/core/util/TRandomFast.h"

namespace coreplayer {

const std::string& WindowNameTable::generatedName(const char* windowName, TRandomFast& random)
{
    for (const Pair& pair : m_pairs) {
        if (::strcasecmp(pair.requested.c_str(), windowName) == 0)
            return pair.generated;
    }
    // The insertion moves the stored pairs, so a reference returned by an earlier call must not be
    // kept across this one.
    m_pairs.insert(m_pairs.begin(), Pair{windowName, makeName(random)});
    return m_pairs.front().generated;
}

std::string WindowNameTable::makeName(TRandomFast& random)
{
    static const char kDigits[] = "0123456789ABCDEF";
    const auto value = static_cast<uint32_t>(random.next());
    std::string name = "_zephyl";
    for (int32_t byte = 0; byte < 4; ++byte) {
        // Lowest byte first: 0x12345678 becomes "_zephyl78563412".
        const uint32_t bits = (value >> (8 * byte)) & 0xff;
        name += kDigits[bits >> 4];
        name += kDigits[bits & 0xf];
    }
    return name;
}

} // namespace coreplayer
