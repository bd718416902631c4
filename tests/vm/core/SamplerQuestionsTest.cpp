/*
 * Checks the questions a sampler asks the core about running code: whether only native code runs,
 * which methods are on the stack, and how a method is named. Instead of running code, the fixture
 * links AotFrameLink records by hand and makes them the core's chain, which the core then walks
 * from the innermost link outwards. A last test covers attaching and detaching a memory sampler.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/core/MemorySampler.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/exec/AotFrameLink.h"

namespace razuvez {
namespace {

class SamplerQuestionsTest : public BuiltinCoreFixture {
protected:
    void SetUp() override
    {
        BuiltinCoreFixture::SetUp();
        // The array is rooted before it is filled, so that an environment already stored survives
        // a collection set off by creating the next.
        envRoot.emplace(gc, envs, sizeof envs);
        for (int32_t i = 0; i < kEnvCount; ++i)
            envs[i] = MethodEnv::create(gc, pool->methodAt(kMethods[i]), toplevel->scriptEnv()->scope());
    }

    void TearDown() override
    {
        // The links belong to this fixture, so the core must drop its pointer to them before they
        // go. The root likewise goes before the base fixture is torn down.
        core->setFrameLinkHead(nullptr);
        envRoot.reset();
        BuiltinCoreFixture::TearDown();
    }

    // Pushes links outermost first; "e<i>" runs envs[i], "c" a native entry
    // point's context, "-" a link that carries neither.
    void pushLinks(const std::vector<const char*>& kinds)
    {
        // Sized in one go before any address is taken. Growing the vector link by link could move
        // it and leave the previous pointers dangling.
        links.assign(kinds.size(), AotFrameLink{});
        AotFrameLink* previous = nullptr;
        for (size_t i = 0; i < kinds.size(); ++i) {
            const std::string_view kind = kinds[i];
            // The index is a single digit, so "e2" picks envs[2].
            if (kind[0] == 'e')
                links[i].envOrContext = AotFrameLink::envWord(envs[kind[1] - '0']);
            else if (kind == "c")
                links[i].envOrContext = AotFrameLink::contextWord(reinterpret_cast<CodeContext*>(&contextStandIn));
            links[i].previous = previous;
            previous = &links[i];
        }
        // The last link pushed is the innermost and becomes the head. An empty list sets a null
        // head, which stands for an empty stack.
        core->setFrameLinkHead(previous);
    }

    static constexpr int32_t kEnvCount = 3;
    // The first and third entries are the same method in separate environments, so a stack may
    // hold one method twice.
    static constexpr int32_t kMethods[kEnvCount] = {
        int32_t(builtin::methods::Object_AS3_hasOwnProperty),
        int32_t(builtin::methods::Object_cinit),
        int32_t(builtin::methods::Object_AS3_hasOwnProperty),
    };
    MethodEnv* envs[kEnvCount] = {};
    std::optional<TVgc::GCRoot> envRoot;
    std::vector<AotFrameLink> links;
    // Only its address is used, as a context pointer that is never read through here. The
    // alignment keeps the low three bits of that address zero.
    alignas(8) uint64_t contextStandIn = 0;
};

TEST_F(SamplerQuestionsTest, OnlyNativeCodeRunsWhileNoLinkCarriesAMethodEnvironment)
{
    struct Case {
        std::vector<const char*> links;
        bool onlyNative;
    };
    const Case cases[] = {
        {{}, true},
        {{"c"}, true},
        {{"c", "-", "c"}, true},
        {{"e0"}, false},
        {{"c", "e1", "c"}, false},
        {{"e0", "c", "-"}, false},
    };
    // Each pushLinks() call replaces the chain of the case before. One method environment anywhere
    // in it is enough for the answer to be false.
    for (const Case& c : cases) {
        pushLinks(c.links);
        EXPECT_EQ(core->isOnlyNativeCodeRunning(), c.onlyNative) << c.links.size() << " links";
    }
}

TEST_F(SamplerQuestionsTest, MethodsOnStackComeInnermostFirstAndOverflowAnswersOneMore)
{
    pushLinks({"e0", "c", "e1", "-", "e2"});
    struct Case {
        int32_t capacity;
        int32_t answer;
    };
    // Three links carry methods. Room for 5 or 3 answers 3; room for 2 answers 3 and room for 0
    // answers 1, one more than the capacity. An answer above the capacity therefore means that the
    // list was cut short.
    for (const Case c : {Case{5, 3}, Case{3, 3}, Case{2, 3}, Case{0, 1}}) {
        MethodInfo* methods[5] = {};
        EXPECT_EQ(core->collectMethodsOnStack(methods, c.capacity), c.answer) << "capacity " << c.capacity;
        const int32_t filled = std::min(c.capacity, 3);
        // Slot 0 holds the method of envs[2], slot 1 that of envs[1] and slot 2 that of envs[0].
        // On overflow the innermost ones are kept, and the slots beyond stay null.
        for (int32_t i = 0; i < filled; ++i)
            EXPECT_EQ(methods[i], envs[2 - i]->method()) << "capacity " << c.capacity << " slot " << i;
        for (int32_t i = filled; i < 5; ++i)
            EXPECT_EQ(methods[i], nullptr) << "capacity " << c.capacity << " slot " << i;
    }
}

TEST_F(SamplerQuestionsTest, AMethodIsShownByItsQualifiedName)
{
    String* name = VmCore::methodDisplayName(envs[1]->method());
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(StringUtf8View(name).c_str()), "Object$cinit");
}

TEST_F(SamplerQuestionsTest, AttachingASamplerStopsSampling)
{
    MemorySampler sampler;
    core->startSampling();
    core->attachMemorySampler(&sampler);
    EXPECT_TRUE(core->hasMemorySampler());
    EXPECT_EQ(core->memorySampler(), &sampler);
    EXPECT_FALSE(core->isSampling());

    core->startSampling();
    EXPECT_TRUE(core->isSampling());
    // Detaching stops sampling just as attaching does. It also clears the core's pointer before
    // the local sampler goes out of scope.
    core->attachMemorySampler(nullptr);
    EXPECT_FALSE(core->hasMemorySampler());
    EXPECT_FALSE(core->isSampling());
}

} // namespace
} // namespace razuvez
