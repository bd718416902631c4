#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "vm/abc/PoolObject.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/CodeContext.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotFrameLink.h"
#include "vm/exec/CompiledCodeFixture.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {
namespace {

struct Calls {
    MethodEnv* half = nullptr;
    // The environments of the innermost two links, as the callee saw them.
    std::vector<std::pair<MethodEnv*, MethodEnv*>> linksInHalf;

    static Calls& the()
    {
        static Calls c;
        return c;
    }
};

// function half(x:Number):Number { return x / 2 }
double half(Atom, double x, MethodEnv* env)
{
    CompiledFrame frame(env);
    const AotFrameLink* head = env->core()->frameLinkHead();
    Calls::the().linksInHalf.emplace_back(head->env(), head->previous ? head->previous->env() : nullptr);
    return x / 2;
}

// function describe(n:int):String { return String(half(n)) + "|" + String(half(n + 1)) }
// The first call goes through the callee's invoker, as a call by name does;
// the second straight to its code, as a call through a known environment does.
String* describe(Atom, int32_t n, MethodEnv* env)
{
    CompiledFrame frame(env);
    MethodEnv* callee = Calls::the().half;
    Atom argv[2] = {nullObjectAtom, frame.toAtom(double(n))};
    const Atom first = callee->method()->invoker()(callee, 1, argv);
    using HalfCode = double (*)(Atom, double, MethodEnv*);
    const auto code = reinterpret_cast<HalfCode>(callee->method()->nativeHandler().native.function);
    const double second = code(nullObjectAtom, double(n + 1), callee);
    String* bar = frame.core()->internCString("|");
    return aotConcatStrings(frame.link(), aotConcatStrings(frame.link(), frame.toString(first), bar),
                            frame.toString(frame.toAtom(second)));
}

Atom noop(Atom, MethodEnv*) { return undefinedAtom; }

// The context of a movie's code, as the player makes one.
class MovieCodeContext : public CodeContext {
public:
    explicit MovieCodeContext(TVgc::GC* gc) : CodeContext(gc, nullptr, nullptr) {}
};

class CompiledFrameTest : public CompiledCodeFixture {
protected:
    void SetUp() override
    {
        CompiledCodeFixture::SetUp();
        Calls::the() = Calls{};
        compiledMethod("half", {"Number"}, "Number", &half);
        compiledMethod("describe", {"int"}, "String", &describe);
        compiledMethod("noop", {}, "", &noop);
        loadCompiled();
    }

    // An environment of the block's method whose chain has the ABC
    // environment and default XML namespace given.
    MethodEnv* envIn(AbcEnv* abcEnv, Namespace* dxns)
    {
        Traits* objectTraits = resolved("Object");
        DispatchTable* table = hold(DispatchTable::create(core, objectTraits, nullptr, toplevel));
        ScopeTypes* types = hold(ScopeTypes::create(gc, objectTraits, nullptr, nullptr, 0, nullptr, nullptr));
        ScopeChain* chain = hold(ScopeChain::create(gc, table, abcEnv, types, nullptr, dxns));
        return hold(MethodEnv::create(gc, methodNamed("noop"), chain));
    }

    Namespace* namespaceOf(const char* uri)
    {
        return hold(core->newNamespace(core->internCString(uri), Namespace::kPublic, 0));
    }
};

TEST_F(CompiledFrameTest, CompiledMethodsCallEachOtherUnderTheirOwnLinks)
{
    MethodEnv* describeEnv = envFor("describe");
    Calls::the().half = envFor("half");
    const Atom result = invoke(describeEnv, {intAtom(5)});
    EXPECT_EQ(StringUtf8View(atomString(result)).c_str(), std::string("2.5|3"));
    // The callee's link is the head while it runs, and the caller's is next,
    // whichever way it was called.
    const std::pair<MethodEnv*, MethodEnv*> expected{Calls::the().half, describeEnv};
    EXPECT_EQ(Calls::the().linksInHalf, (std::vector<std::pair<MethodEnv*, MethodEnv*>>{expected, expected}));
    EXPECT_EQ(core->frameLinkHead(), nullptr);
}

TEST_F(CompiledFrameTest, TheDefaultXmlNamespaceComesFromTheInnermostLinkThatHasOne)
{
    EXPECT_EQ(core->defaultXmlNamespace(), nullptr);
    EXPECT_EQ(core->dxnsOrPublic(), core->publicNamespace());

    Namespace* entryNs = namespaceOf("entry");
    Namespace* chainNs = namespaceOf("chain");
    auto* context = reinterpret_cast<CodeContext*>(uintptr_t(0x1000));
    AotFrameLink entry;
    entry.envOrContext = AotFrameLink::contextWord(context);
    entry.defaultXmlNamespace = entryNs;
    core->setFrameLinkHead(&entry);
    EXPECT_EQ(core->dxnsOrPublic(), entryNs);
    {
        CompiledFrame frame(envIn(nullptr, chainNs));
        EXPECT_EQ(core->defaultXmlNamespace(), chainNs);
        Namespace* setByCode = namespaceOf("dxns");
        frame.link()->setDefaultXmlNamespace(setByCode);
        EXPECT_EQ(core->defaultXmlNamespace(), setByCode);
        // Words below 4 stand for nothing and are passed over.
        AotFrameLink empty;
        empty.previous = frame.link();
        core->setFrameLinkHead(&empty);
        EXPECT_EQ(core->defaultXmlNamespace(), setByCode);
        core->setFrameLinkHead(frame.link());
    }
    EXPECT_EQ(core->frameLinkHead(), &entry);
    core->setFrameLinkHead(nullptr);
}

TEST_F(CompiledFrameTest, TheCodeContextIsTheInnermostOneOutsideNativePools)
{
    EXPECT_EQ(core->findCodeContext(), nullptr);
    // Code contexts are collector objects, which the ABC environment marks.
    CodeContext* entryContext = hold(new (gc) MovieCodeContext(gc));
    CodeContext* blockContext = hold(new (gc) MovieCodeContext(gc));
    AbcEnv* abcEnv = hold(AbcEnv::create(gc, pool, nullptr));
    abcEnv->setCodeContext(blockContext);

    AotFrameLink entry;
    entry.envOrContext = AotFrameLink::contextWord(entryContext);
    core->setFrameLinkHead(&entry);
    EXPECT_EQ(core->findCodeContext(), entryContext);
    {
        CompiledFrame frame(envIn(abcEnv, nullptr));
        EXPECT_EQ(core->findCodeContext(), blockContext);
        // Builtin and API methods run for their caller.
        pool->setNative(true);
        EXPECT_EQ(core->findCodeContext(), entryContext);
        pool->setNative(false);
    }
    {
        // A block without a context of its own lets the search go on.
        CompiledFrame frame(envIn(nullptr, nullptr));
        EXPECT_EQ(core->findCodeContext(), entryContext);
    }
    core->setFrameLinkHead(nullptr);
}

// Names built while the game runs ("frame" + a number, one step of a dotted
// path) are gone before the next look-up of the same name, which must still
// find it interned; the sanitizer reads the old text otherwise.
TEST_F(CompiledFrameTest, ARuntimeNameOutlivesTheTextItWasMadeFrom)
{
    CompiledFrame frame(envIn(nullptr, nullptr));
    String* made = nullptr;
    {
        std::string built = "frame" + std::to_string(12);
        made = frame.runtimeName(built.c_str()).name();
        built.assign(built.size(), 'x');
    }
    {
        const std::string path = "mc_Hammer.mc_Spur";
        EXPECT_EQ(frame.runtimeName(path.c_str(), 9).name(), core->internLatin1("mc_Hammer"));
    }
    EXPECT_EQ(StringUtf8View(made).c_str(), std::string("frame12"));
    EXPECT_EQ(frame.publicName("frame12").name(), made);
    EXPECT_EQ(frame.publicName("frame12").namespaceAt(), frame.runtimeName("frame12").namespaceAt());
}

} // namespace
} // namespace razuvez
