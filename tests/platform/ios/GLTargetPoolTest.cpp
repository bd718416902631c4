// The display context's pool of off-screen targets: which target a request
// takes, what it is told, and how the pool grows.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ios/GLTargetPool.h"

namespace vyr {
namespace {

// Remembers its settings; its name says which one it is.
class PooledTarget : public coreplayer::GLTextureTarget {
public:
    PooledTarget(int32_t name, int32_t kind, int32_t width, int32_t height, int32_t& destroyed)
        : name(name), m_kind(kind), m_width(width), m_height(height), m_destroyed(destroyed)
    {
    }
    // Each target overwrites the same number, so after several deletions it names the last one to
    // go.
    ~PooledTarget() override { m_destroyed = name; }

    void setSize(int32_t width, int32_t height) override
    {
        m_width = width;
        m_height = height;
    }
    void setKind(int32_t kind) override { m_kind = kind; }
    void setAntiAliasLevel(int32_t level) override { this->level = level; }
    void setDepthAndStencil(bool wanted) override { depthAndStencil = wanted; }
    void setTexture(uint32_t, int32_t, int32_t, int32_t) override {}
    bool bind(const coreplayer::SRECT*, bool) override { return true; }
    void setScissor(const coreplayer::SRECT&) override {}
    bool resolve(const coreplayer::SRECT*) override { return true; }
    void detachTexture() override {}
    int32_t width() const override { return m_width; }
    int32_t height() const override { return m_height; }
    int32_t kind() const override { return m_kind; }

    int32_t name;
    int32_t level = -1;
    bool depthAndStencil = false;

private:
    int32_t m_kind;
    int32_t m_width;
    int32_t m_height;
    int32_t& m_destroyed;
};

class GLTargetPoolTest : public testing::Test {
protected:
    // New targets are named 1, 2, ... while the pooled ones start at 101, so a name alone tells
    // whether a request was served from the pool.
    GLTargetPool pool{[this] { return std::make_unique<PooledTarget>(++made, 0, 0, 0, destroyed); }};

    // Pools targets of the kinds and sizes, named 101, 102, ... in order.
    void fill(GLTargetPool& into, const std::vector<std::vector<int32_t>>& targets)
    {
        int32_t name = 100;
        for (const auto& t : targets)
            into.recycle(std::make_unique<PooledTarget>(++name, t[0], t[1], t[2], destroyed));
    }
    void fill(const std::vector<std::vector<int32_t>>& targets) { fill(pool, targets); }

    // The name is copied out because the target is destroyed on return; it does not go back, and
    // the pool stays one smaller.
    static int32_t take(GLTargetPool& from, int32_t kind, int32_t width, int32_t height)
    {
        auto target = from.acquire(kind, width, height, GLTargetPool::Settings{});
        return static_cast<PooledTarget&>(*target).name;
    }

    int32_t made = 0;
    int32_t destroyed = 0;
};

TEST_F(GLTargetPoolTest, ARequestTakesTheFirstOfKindOneOrTheLeastWastefulOfKindZero)
{
    // Kind 1 is taken by order alone: 102 at 8 x 8 wins although 103 fits exactly. For kind 0 the
    // lowest score wins: enlarging 64 x 32 to 64 x 64 costs less than using 128 x 128, and on a
    // tie the earlier one stays. A target far too large is passed over, so 16384 x 16384 is not
    // used for 1 x 1 and a new one is made.
    const struct {
        const char* what;
        std::vector<std::vector<int32_t>> pooled; // kind, width, height
        int32_t kind, width, height;
        int32_t taken; // 1 for a new target
    } cases[] = {
        {"kind 1 whatever its size", {{0, 64, 64}, {1, 8, 8}, {1, 64, 64}}, 1, 64, 64, 102},
        {"an exact fit", {{0, 128, 128}, {0, 64, 64}, {0, 256, 32}}, 0, 64, 64, 102},
        {"growing a small one before wasting a large one", {{0, 64, 32}, {0, 128, 128}}, 0, 64, 64, 101},
        {"the earlier on equal scores", {{0, 32, 64}, {0, 64, 32}}, 0, 64, 64, 101},
        {"none of the kind", {{1, 64, 64}}, 0, 64, 64, 1},
        {"nothing scores below the limit", {{0, 16384, 16384}}, 0, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A pool for each case, as leftovers would compete in the next one. Its factory names
        // every new target 1, the value the table uses for "new".
        GLTargetPool fresh([this] { return std::make_unique<PooledTarget>(1, 0, 0, 0, destroyed); });
        fill(fresh, c.pooled);
        EXPECT_EQ(take(fresh, c.kind, c.width, c.height), c.taken);
    }
}

TEST_F(GLTargetPoolTest, ATakenTargetIsToldItsUseAndTheLastTakesItsPlace)
{
    fill({{0, 64, 64}, {0, 16, 16}, {1, 8, 8}});
    // The 64 x 64 target is the best of the two of kind 0 and is then resized to exactly what was
    // asked, 60 x 50.
    auto target = pool.acquire(0, 60, 50, GLTargetPool::Settings{2, true});
    auto& taken = static_cast<PooledTarget&>(*target);
    EXPECT_EQ(taken.name, 101);
    EXPECT_EQ(taken.width(), 60);
    EXPECT_EQ(taken.height(), 50);
    EXPECT_EQ(taken.level, 2);
    EXPECT_TRUE(taken.depthAndStencil);
    ASSERT_EQ(pool.size(), 2u);
    // The gap at index 0 is filled by the last target, 103, instead of moving the others up. The
    // pool's order therefore changes with use, and with it which target counts as the earlier on
    // equal scores.
    EXPECT_EQ(static_cast<PooledTarget*>(pool.at(0))->name, 103);
    EXPECT_EQ(static_cast<PooledTarget*>(pool.at(1))->name, 102);
    pool.recycle(std::move(target));
    EXPECT_EQ(pool.size(), 3u);
}

TEST_F(GLTargetPoolTest, ThePoolGrowsBy16ThenDoublesAndDeletesItsTargetsLastFirst)
{
    // One target brings the capacity to 16. The 17 more make 18, which no longer fit, and the
    // capacity doubles to 32.
    std::vector<std::vector<int32_t>> targets(17, {0, 4, 4});
    fill(std::vector<std::vector<int32_t>>(targets.begin(), targets.begin() + 1));
    EXPECT_EQ(pool.capacity(), 16u);
    fill(targets);
    EXPECT_EQ(pool.capacity(), 32u);
    {
        // The inner scope ends this pool's life before the check. Target 2 is deleted first and
        // target 1 after it, so 1 is the number left behind; the outer pool is still alive and
        // writes nothing.
        GLTargetPool other([this] { return std::make_unique<PooledTarget>(++made, 0, 0, 0, destroyed); });
        other.recycle(std::make_unique<PooledTarget>(1, 0, 4, 4, destroyed));
        other.recycle(std::make_unique<PooledTarget>(2, 0, 4, 4, destroyed));
    }
    EXPECT_EQ(destroyed, 1) << "the first pooled goes last";
}

} // namespace
} // namespace vyr
