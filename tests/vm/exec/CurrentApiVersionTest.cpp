/*
 * Builds chains of frame links by hand and asks the core which API version applies under them. A
 * case lists kinds of link from the innermost outwards; versionUnder turns the list into an array
 * of linked entries, makes its first entry the head, asks, and clears the head and the pool's
 * native mark again. The default, the context and the block each have a different version, so the
 * number that comes back tells which of them answered.
 */
#include <gtest/gtest.h>

#include <vector>

#include "vm/abc/PoolObject.h"
#include "vm/core/NamespaceSet.h"
#include "vm/core/TestPlayerVmCore.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotFrameLink.h"
#include "vm/exec/CompiledCodeFixture.h"

namespace razuvez {
namespace {

// Never run here; its environment is all that the links need.
Atom noop(Atom, MethodEnv*) { return undefinedAtom; }

// The API version of the running code comes from the innermost frame link
// that stands for code outside the builtin and API blocks.
class CurrentApiVersionTest : public CompiledCodeFixture {
protected:
    static constexpr int32_t kDefaultVersion = 5;
    static constexpr int32_t kContextVersion = 9;

    enum class Link { kContext, kBlockMethod, kNativeMethod, kEmpty };

    void SetUp() override
    {
        CompiledCodeFixture::SetUp();
        compiledMethod("noop", {}, "", &noop);
        loadCompiled();
        testCore().apiVersion = kDefaultVersion;
        testCore().contextApiVersion = kContextVersion;
    }

    // The cast is unchecked and relies on the fixture having created its core as a
    // TestPlayerVmCore.
    TestPlayerVmCore& testCore() { return *static_cast<TestPlayerVmCore*>(core); }

    // Pushes the links, innermost first, asks the core, and takes them off.
    int32_t versionUnder(const std::vector<Link>& innermostFirst)
    {
        // Sized once and never grown, because the entries point at each other. With two links, the
        // first one's previous is the second, whose own previous is null.
        std::vector<AotFrameLink> links(innermostFirst.size());
        MethodEnv* env = envFor("noop");
        bool native = false;
        for (size_t i = 0; i < links.size(); ++i) {
            links[i].previous = i + 1 < links.size() ? &links[i + 1] : nullptr;
            switch (innermostFirst[i]) {
            case Link::kContext:
                // The address is made up and only marks the link as a context; the version
                // expected for it is the one SetUp put into the test core.
                links[i].envOrContext = AotFrameLink::contextWord(reinterpret_cast<CodeContext*>(uintptr_t(0x1000)));
                break;
            case Link::kNativeMethod:
                // The native mark belongs to the pool, which both kinds of method share, so one
                // chain cannot mix kNativeMethod with kBlockMethod.
                native = true;
                [[fallthrough]];
            case Link::kBlockMethod:
                links[i].envOrContext = AotFrameLink::envWord(env);
                break;
            case Link::kEmpty:
                break;
            }
        }
        pool->setNative(native);
        core->setFrameLinkHead(links.empty() ? nullptr : links.data());
        const int32_t version = core->currentApiVersion();
        EXPECT_EQ(core->publicNamespaceForCurrentApi(), core->publicNamespaces()->at(version));
        // The links die with this function, so the core must let go of them before it returns.
        core->setFrameLinkHead(nullptr);
        pool->setNative(false);
        return version;
    }
};

TEST_F(CurrentApiVersionTest, TheInnermostLinkOutsideNativeBlocksAnswers)
{
    const int32_t blockVersion = pool->apiVersion();
    // If the block's version equalled one of the constants, a wrong answer could pass unnoticed.
    ASSERT_NE(blockVersion, kDefaultVersion);
    ASSERT_NE(blockVersion, kContextVersion);
    struct Case {
        const char* what;
        std::vector<Link> innermostFirst;
        int32_t expected;
    };
    const Case cases[] = {
        {"no script frame: the default", {}, kDefaultVersion},
        {"a native entry point: its context's", {Link::kContext}, kContextVersion},
        {"a method of a block: its block's", {Link::kBlockMethod}, blockVersion},
        {"the innermost one wins", {Link::kBlockMethod, Link::kContext}, blockVersion},
        {"a builtin method runs for its caller", {Link::kNativeMethod, Link::kContext}, kContextVersion},
        {"builtin methods only: the default", {Link::kNativeMethod, Link::kNativeMethod}, kDefaultVersion},
        {"a link with neither is passed over", {Link::kEmpty, Link::kContext}, kContextVersion},
    };
    for (const Case& c : cases)
        EXPECT_EQ(versionUnder(c.innermostFirst), c.expected) << c.what;
}

} // namespace
} // namespace razuvez
