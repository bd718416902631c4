/*
 * Hands out idle off-screen targets for reuse, and asks the factory for a new one when choose
 * finds no match. A target belongs either to the pool's array or to its caller: acquire takes the
 * pointer out of the array, recycle appends it again, and clear deletes whatever is idle at that
 * moment.
 */
#include "platform/ios/GLTargetPool.h"

#include <algorithm>

namespace vyr {

namespace {

// A target is taken only when it scores below this.
constexpr int64_t kNoScore = 0x0fffffff;

} // namespace

void GLTargetPool::clear()
{
    while (!m_targets.empty())
        delete m_targets.takeLast();
}

int64_t GLTargetPool::choose(int32_t kind, int32_t width, int32_t height) const
{
    int64_t found = -1;
    int64_t best = kNoScore;
    for (uint32_t i = 0; i < m_targets.size(); ++i) {
        const coreplayer::GLTextureTarget& target = *m_targets[i];
        if (target.kind() != kind)
            continue;
        int64_t score = 0;
        if (kind == 0) {
            // Area the union of both sizes wastes, counting the target's own
            // growth twice; in 64 bits, so that large sizes do not wrap.
            const int64_t both = int64_t(std::max(target.width(), width)) * std::max(target.height(), height);
            // For a 100 by 100 request, a 128 by 128 target scores 6384 + 0, while a 200 by 50 one
            // scores 10000 + 2 * 10000, so the first is taken.
            score = (both - int64_t(width) * height) + 2 * (both - int64_t(target.width()) * target.height());
        }
        if (score < best) {
            best = score;
            found = i;
        }
    }
    return found;
}

std::unique_ptr<coreplayer::GLTextureTarget> GLTargetPool::acquire(int32_t kind, int32_t width, int32_t height,
                                                       const Settings& settings)
{
    std::unique_ptr<coreplayer::GLTextureTarget> target;
    const int64_t found = choose(kind, width, height);
    if (found >= 0) {
        target.reset(m_targets[uint32_t(found)]);
        // The last pointer fills the gap, so the array's order is not kept. If the chosen target
        // was itself the last, the index now equals the size and nothing is written.
        coreplayer::GLTextureTarget* last = m_targets.takeLast();
        if (uint32_t(found) < m_targets.size())
            m_targets[uint32_t(found)] = last;
    } else {
        target = m_factory();
    }
    if (!target)
        return nullptr;
    target->setSize(width, height);
    target->setKind(kind);
    target->setAntiAliasLevel(settings.antiAliasLevel);
    target->setDepthAndStencil(settings.depthAndStencil);
    return target;
}

void GLTargetPool::recycle(std::unique_ptr<coreplayer::GLTextureTarget> target)
{
    if (target)
        m_targets.append(target.release());
}

} // namespace vyr
