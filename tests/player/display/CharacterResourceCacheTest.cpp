// Renderer resources cached on characters: the renderer's list keeps them in
// order of use, an evicted one leaves its character's cache, and a deleted
// character takes its own out of the list without being called back.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "player/display/CharacterResourceCache.h"
#include "player/display/SCharacter.h"
#include "player/gpu/GpuResourceList.h"

namespace coreplayer {
namespace {

// Records its deletion; its size is its key plus a base.
class RecordedResource : public CachedGpuResource {
public:
    RecordedResource(int32_t name, std::vector<int32_t>& deleted) : name(name), m_deleted(deleted) {}
    ~RecordedResource() override { m_deleted.push_back(name); }
    uint64_t byteSize(int32_t key) const override { return 1000 + static_cast<uint64_t>(key); }

    const int32_t name;

private:
    std::vector<int32_t>& m_deleted;
};

struct CachedCharacters {
    CachedCharacters()
        : glyphs(SCharacter::createRuntimeRecord(nullptr, 1, SCharacter::kFont, SCharacter::kRuntimeTagCode)),
          shape(SCharacter::createRuntimeRecord(nullptr, 2, SCharacter::kShape, SCharacter::kRuntimeTagCode))
    {
    }
    ~CachedCharacters()
    {
        if (glyphs)
            SCharacter::destroy(glyphs);
        if (shape)
            SCharacter::destroy(shape);
    }
    bool cache(SCharacter* character, int32_t key, int32_t name)
    {
        return character->cacheResource(list, key, new RecordedResource(name, deleted));
    }
    int32_t found(SCharacter* character, int32_t key)
    {
        auto* resource = static_cast<RecordedResource*>(character->findCachedResource(key));
        return resource ? resource->name : -1;
    }

    GpuResourceList list;
    std::vector<int32_t> deleted;
    SCharacter* glyphs;
    SCharacter* shape;
};

TEST(CharacterResourceCache, DeletedCharacterLeavesTheRenderersListWithoutCallingBack)
{
    CachedCharacters c;
    EXPECT_EQ(c.found(c.glyphs, 3), -1) << "no cache yet";
    ASSERT_TRUE(c.cache(c.glyphs, 3, 30));
    ASSERT_TRUE(c.cache(c.glyphs, 70, 700));
    ASSERT_TRUE(c.cache(c.shape, 0, 5));
    EXPECT_EQ(c.list.count(), 3);
    EXPECT_EQ(c.list.totalSize(), 3073u);

    SCharacter::destroy(c.glyphs);
    c.glyphs = nullptr;
    EXPECT_EQ(c.list.count(), 1);
    EXPECT_EQ(c.list.totalSize(), 1000u);
    EXPECT_THAT(c.deleted, ::testing::UnorderedElementsAre(30, 700));
    EXPECT_EQ(c.found(c.shape, 0), 5);
    // Evicting what is left calls back only into the character that remains.
    EXPECT_TRUE(c.list.evictLeastRecent());
    EXPECT_EQ(c.found(c.shape, 0), -1);
    EXPECT_FALSE(c.list.evictLeastRecent());
}

TEST(CharacterResourceCache, EvictionFollowsUseAndEvictedEntriesAreGone)
{
    CachedCharacters c;
    for (int32_t key : {1, 2, 3})
        ASSERT_TRUE(c.cache(c.glyphs, key, key * 10));
    // Key 1, the oldest, is used again: key 2 is now the least recent.
    EXPECT_EQ(c.found(c.glyphs, 1), 10);
    ASSERT_TRUE(c.list.evictLeastRecent());
    EXPECT_EQ(c.deleted, std::vector<int32_t>{20});
    EXPECT_EQ(c.found(c.glyphs, 2), -1);
    EXPECT_EQ(c.glyphs->resourceCache->count(), 2);
    EXPECT_EQ(c.list.totalSize(), 2004u);

    // A resource cached again under a key replaces the one before.
    ASSERT_TRUE(c.cache(c.glyphs, 3, 31));
    EXPECT_EQ(c.deleted, (std::vector<int32_t>{20, 30}));
    EXPECT_EQ(c.list.count(), 2);
    EXPECT_EQ(c.found(c.glyphs, 3), 31);

    ASSERT_TRUE(c.list.evictLeastRecent());
    EXPECT_EQ(c.found(c.glyphs, 1), -1);
    EXPECT_EQ(c.found(c.glyphs, 3), 31);
    EXPECT_EQ(c.list.totalSize(), 1003u);
}

} // namespace
} // namespace coreplayer
