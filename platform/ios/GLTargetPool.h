#pragma once

// The display context's recycled off-screen targets: a bitmap the GPU draws
// into takes one for as long as it draws and gives it back. Kind 1 takes
// the first of its kind; kind 0 the one that wastes the least area.

#include <cstdint>
#include <functional>
#include <memory>

#include "player/gpu/GLTextureTarget.h"
#include "player/display/GrowingArray.h"

namespace vyr {

class GLTargetPool {
public:
    struct Settings {
        int32_t antiAliasLevel = 0;
        bool depthAndStencil = false;
    };
    using Factory = std::function<std::unique_ptr<coreplayer::GLTextureTarget>()>;

    explicit GLTargetPool(Factory factory) : m_factory(std::move(factory)) {}
    ~GLTargetPool() { clear(); }
    GLTargetPool(const GLTargetPool&) = delete;
    GLTargetPool& operator=(const GLTargetPool&) = delete;

    // A pooled target of the kind, or a new one, told the size, the kind and
    // the settings; null when none can be made.
    std::unique_ptr<coreplayer::GLTextureTarget> acquire(int32_t kind, int32_t width, int32_t height,
                                                         const Settings& settings);
    void recycle(std::unique_ptr<coreplayer::GLTextureTarget> target);
    // The pooled targets go, the last first.
    void clear();

    uint32_t size() const { return m_targets.size(); }
    uint32_t capacity() const { return m_targets.capacity(); }
    coreplayer::GLTextureTarget* at(uint32_t index) const { return m_targets[index]; }

private:
    // The index of the target to take, or -1.
    int64_t choose(int32_t kind, int32_t width, int32_t height) const;

    Factory m_factory;
    // Owned; a plain array so that growth keeps to the pool's own limits.
    coreplayer::GrowingArray<coreplayer::GLTextureTarget*, 16> m_targets;
};

} // namespace vyr
