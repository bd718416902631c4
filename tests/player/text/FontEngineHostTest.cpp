#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "player/text/FontEngineHost.h"
#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/device/DeviceFontSource.h"
#include "player/text/fontengine/font/device/FontLibraryContext.h"
#include "player/text/fontengine/font/unicode/LanguageRecords.h"
#include "player/text/fontengine/font/unicode/UnicodeProperties.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "vm/gc/FixedMalloc.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer {
namespace font_engine_host_test {

using namespace fontengine;

class FontEngineHostTest : public PlayerVmCoreFixture {
protected:
    void SetUp() override
    {
        PlayerVmCoreFixture::SetUp();
        host = new FontEngineHost(player);
        client = host->client();
    }
    void TearDown() override
    {
        delete host;
        PlayerVmCoreFixture::TearDown();
    }

    size_t inUse()
    {
        size_t requested = 0, used = 0;
        TVgc::FixedMalloc::instance()->getUsage(requested, used);
        return used;
    }

    FontEngineHost* host = nullptr;
    FontEngineClientCallbacks* client = nullptr;
};

TEST_F(FontEngineHostTest, MemoryComesFromFixedMallocByPagesOrSizeClasses)
{
    TVgc::FixedMalloc* memory = TVgc::FixedMalloc::instance();
    const std::pair<uint64_t, size_t> cases[] = {
        {1, TVgc::FixedMalloc::sizeClassSize(TVgc::FixedMalloc::sizeClassIndex(1))},
        {2016, TVgc::FixedMalloc::sizeClassSize(TVgc::FixedMalloc::sizeClassIndex(2016))},
        {2017, 4096},
        {5000, 8192},
    };
    for (auto [size, expected] : cases) {
        void* block = client->allocate(client, size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(memory->size(block), expected) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4096 == 0, size > 2016) << size;
        client->free(client, block);
    }
    client->free(client, nullptr);
}

TEST_F(FontEngineHostTest, ReallocateCopiesTheSmallerOfBothSizes)
{
    auto* small = static_cast<uint8_t*>(client->allocate(client, 16));
    for (int i = 0; i < 16; ++i)
        small[i] = uint8_t(i + 1);
    auto* large = static_cast<uint8_t*>(client->reallocate(client, small, 3000));
    EXPECT_EQ(std::memcmp(large, "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10", 16), 0);
    auto* shrunk = static_cast<uint8_t*>(client->reallocate(client, large, 8));
    EXPECT_EQ(std::memcmp(shrunk, "\x01\x02\x03\x04\x05\x06\x07\x08", 8), 0);
    client->free(client, shrunk);
    void* fresh = client->reallocate(client, nullptr, 24);
    EXPECT_NE(fresh, nullptr);
    client->free(client, fresh);
}

TEST_F(FontEngineHostTest, FreesWaitForAnOpenDeferredFreeScope)
{
    size_t before = inUse();
    void* block = client->allocate(client, 100);
    int scope = 0;
    TVgc::FixedMalloc::beginDeferredFrees(&scope, nullptr);
    client->free(client, block);
    EXPECT_GT(inUse(), before);
    TVgc::FixedMalloc::endDeferredFrees(&scope);
    EXPECT_EQ(inUse(), before);
}

TEST_F(FontEngineHostTest, OptionsZeroToThreeAreOn)
{
    const std::pair<int32_t, int32_t> cases[] = {{-1, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 0}, {100, 0}};
    for (auto [option, expected] : cases)
        EXPECT_EQ(client->queryOption(client, option), expected) << option;
}

TEST_F(FontEngineHostTest, ErrorWordsBecomeScriptErrors)
{
    struct Case {
        int32_t word;
        bool raises;
        const char* id;
    };
    const Case cases[] = {
        {0, false, ""},
        {makeErrorCode(3, ErrorModule::kDeviceFont, ErrorKind::kAllocation), true, "#1000"},
        {makeErrorCode(3, ErrorModule::kDeviceFont, ErrorKind::kPlatformCall), true, "#2161"},
        {makeErrorCode(3, ErrorModule::kFontObject, ErrorKind::kMalformed), true, "#2161"},
    };
    for (const Case& c : cases) {
        RaisedError error = raised([&] { host->reportError(c.word); });
        EXPECT_EQ(error.raised, c.raises) << c.word;
        EXPECT_NE(error.text.find(c.id), std::string::npos) << error.text;
    }
}

TEST_F(FontEngineHostTest, CreationInstallsTheDefaultFallbacks)
{
    EXPECT_EQ(host->startError(), 0);
    ASSERT_NE(host->libraryContext(), nullptr);
    ASSERT_NE(host->fallbackRegistry(), nullptr);
    const FallbackFontRegistry::Entry* thai =
        host->fallbackRegistry()->entryFor(kScriptThai, defaultLanguageRecord());
    ASSERT_NE(thai, nullptr);
    ASSERT_NE(thai->values, nullptr);
    EXPECT_EQ(thai->values->descriptor->nameLength, 8);
}

TEST_F(FontEngineHostTest, FallbackDescriptorsResolveToDeviceFonts)
{
    int32_t error = 0;
    FallbackFontIterator* candidates =
        createFallbackFontIterator(host->fallbackRegistry(), 35, 'a', defaultLanguageRecord(), nullptr, &error);
    ASSERT_TRUE(hasNextFallbackFont(candidates));
    FontObject* times = nextFallbackFont(candidates);
    EXPECT_NE(times, nullptr);
    EXPECT_EQ(error, 0);
    destroyFallbackFontIterator(candidates);
}

TEST_F(FontEngineHostTest, MemoryWarningsReleaseCachedTables)
{
    std::u16string name = u"Arial";
    int32_t error = 0;
    FontObject* arial = resolveDeviceFont(
        &error, host->libraryContext(),
        {reinterpret_cast<const uint16_t*>(name.data()), static_cast<int32_t>(name.size()), 0, 0});
    ASSERT_NE(arial, nullptr);
    auto* source = static_cast<DeviceFontSource*>(arial->source);
    ASSERT_GT(source->cachedTableCount(), 1);
    host->memoryStatusChange(TVgc::kMemoryNormal, TVgc::kMemorySoftLimitReached);
    EXPECT_GT(source->cachedTableCount(), 1);
    TVgc::GCHeap::instance()->requestFreeMemory(0xffffffff);
    EXPECT_LE(source->cachedTableCount(), 1);
}

TEST_F(FontEngineHostTest, TeardownUnregistersTheListener)
{
    delete host;
    host = nullptr;
    // A listener left behind would be called in freed memory here.
    TVgc::GCHeap::instance()->requestFreeMemory(0xffffffff);
    host = new FontEngineHost(player);
    EXPECT_EQ(host->startError(), 0);
}

TEST_F(FontEngineHostTest, TheBuiltinFontIsMadeOnceOnFirstUse)
{
    int calls = 0;
    host->setBuiltinFontHook([](FontObject*, void* context) { ++*static_cast<int*>(context); }, &calls);
    EXPECT_EQ(calls, 0);
    FontObject* font = host->builtinFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(host->builtinFont(), font);
    EXPECT_EQ(calls, 1);
}

} // namespace font_engine_host_test
} // namespace coreplayer
