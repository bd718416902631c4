#include "player/display/BlendStack.h"

#include <algorithm>

#include "player/render/raster/LayerStack.h"

namespace coreplayer {

BlendStack& BlendStack::operator=(const BlendStack& other)
{
    if (this == &other)
        return *this;
    count = std::clamp(other.count, 0, kMaxEntries);
    std::copy_n(other.entries, count, entries);
    return *this;
}

bool BlendStack::push(uint8_t mode, const ColorTransform* transform, ShaderInterpreter* shader)
{
    if (full())
        return false;
    Entry& entry = entries[count++];
    // Mode 0 reads as normal.
    entry.mode = mode ? mode : 1;
    entry.layer = 0;
    entry.hasTransform = transform != nullptr;
    entry.transform = transform ? *transform : ColorTransform();
    entry.shader = shader;
    return true;
}

LayerStack* BlendStack::toLayerStack() const
{
    auto* stack = new LayerStack();
    for (int32_t i = 0; i < count; ++i)
        stack->pushLevel(entries[i].layer, entries[i].mode, entries[i].hasTransform ? &entries[i].transform : nullptr,
                         entries[i].shader);
    return stack;
}

} // namespace coreplayer
