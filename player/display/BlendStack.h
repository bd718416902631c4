#pragma once

// The nested blend layers an object is drawn into, outermost first: per
// layer its blend mode, the layer number the renderer gave it and the colour
// transform the layer applies as a whole, if any, and for the shader mode the
// shader that blends it. A value type: copying a render transform copies the
// layers in use, each with its own transform.

#include <cstdint>

#include "player/geom/ColorTransform.h"

namespace coreplayer {

class ShaderInterpreter;
struct LayerStack;

struct BlendStack {
    static constexpr int32_t kMaxEntries = 24;

    struct Entry {
        uint8_t mode = 1;
        bool hasTransform = false;
        uint16_t layer = 0;
        ColorTransform transform;
        // Not owned: the blended node's, which outlives the render pass.
        ShaderInterpreter* shader = nullptr;
    };

    // Only the layers in use are ever written or read: a stack is copied
    // for every node the render update visits, so the rest stay unset.
    BlendStack() {}
    BlendStack(const BlendStack& other) { *this = other; }
    BlendStack& operator=(const BlendStack& other);

    bool empty() const { return count == 0; }
    bool full() const { return count >= kMaxEntries; }
    Entry& top() { return entries[count - 1]; }
    const Entry& top() const { return entries[count - 1]; }
    // False once 24 layers are in use: nothing is pushed.
    bool push(uint8_t mode, const ColorTransform* transform, ShaderInterpreter* shader = nullptr);
    void clear() { count = 0; }

    // The renderer's form of the layers, owned by the caller.
    LayerStack* toLayerStack() const;

    int32_t count = 0;
    union {
        Entry entries[kMaxEntries];
    };
};

} // namespace coreplayer
