#include "player/view/ButtonKeyConditions.h"

namespace coreplayer {

namespace {

constexpr size_t kFieldSize = 2;

uint16_t readU16(std::span<const uint8_t> data, size_t at)
{
    return uint16_t(data[at] | (data[at + 1] << 8));
}

} // namespace

std::span<const uint8_t> ButtonKeyConditions::actionsForKey(std::span<const uint8_t> actionData, int32_t keyCode)
{
    if (actionData.size() < kFieldSize)
        return {};
    const uint16_t firstRecord = readU16(actionData, 0);
    if (firstRecord == 0)
        return {};
    for (size_t at = firstRecord; at + 2 * kFieldSize <= actionData.size();) {
        const uint16_t size = readU16(actionData, at);
        const uint16_t flags = readU16(actionData, at + kFieldSize);
        const int32_t conditionKey = (flags >> 8) >> 1;
        if (conditionKey > 0 && conditionKey == keyCode)
            return actionData.subspan(at + 2 * kFieldSize);
        if (size == 0)
            break;
        at += size;
    }
    return {};
}

} // namespace coreplayer
