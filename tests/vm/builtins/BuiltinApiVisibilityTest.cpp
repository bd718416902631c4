#include <gtest/gtest.h>

#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/core/TestPlayerVmCore.h"
#include "vm/exec/AotFrameLink.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {
namespace {

namespace classes = builtin::classes;

// Which of the builtin library's names code sees, by the API version of the
// running code.
class BuiltinApiVisibilityTest : public BuiltinCoreFixture {
protected:
    TestPlayerVmCore& testCore() { return *static_cast<TestPlayerVmCore*>(core); }
    Atom str(const char* s) { return core->internLatin1(s)->toAtom(); }
    Atom objectPrototype() { return builtinClass(classes::Object)->prototype()->toAtom(); }
};

// The library's public names carry the first version's mark, so content of
// any version sees them.
TEST_F(BuiltinApiVisibilityTest, HasOwnPropertyFindsAStringsLengthAtEveryVersion)
{
    for (int32_t version : {0, 1, kMaxApiVersion}) {
        testCore().apiVersion = version;
        const Atom hasOwnProperty = property(objectPrototype(), "hasOwnProperty");
        ASSERT_TRUE(isObjectAtom(hasOwnProperty)) << version;
        Atom argv[2] = {str("abc"), str("length")};
        Atom result = undefinedAtom;
        EXPECT_EQ(raisedText([&] { result = atomObject(hasOwnProperty)->call(1, argv); }), "") << version;
        EXPECT_EQ(result, trueAtom) << version;
        EXPECT_TRUE(isObjectAtom(toplevel->getPublicProperty(objectPrototype(), core->internCString("toString"))))
            << version;
    }
}

// A builtin method runs for its caller, but names it writes by text are
// those of its own block, which sees every version.
TEST_F(BuiltinApiVisibilityTest, ABuiltinFramesPublicNamesSeeTheWholeLibrary)
{
    testCore().apiVersion = 0;
    CompiledFrame frame(toplevel->scriptEnv());
    EXPECT_EQ(core->currentApiVersion(), 0);
    EXPECT_EQ(core->convertToNumber(frame.getProperty(frame.publicName("length"), str("abc"))), 3);
    EXPECT_TRUE(isObjectAtom(frame.getProperty(frame.publicName("hasOwnProperty"), objectPrototype())));
    EXPECT_TRUE(isObjectAtom(frame.getProperty(frame.publicName("abs"), builtinClass(classes::Number)->toAtom())));
}

TEST_F(BuiltinApiVisibilityTest, ANameOfALaterApiIsHiddenFromEarlierCode)
{
    // Number.abs is declared for API 1 and later.
    const Atom number = builtinClass(classes::Number)->toAtom();
    const Atom abs = str("abs");
    struct Case {
        const char* what;
        int32_t defaultVersion;
        // -1: no frame; else a native entry point's context of that version.
        int32_t contextVersion;
        bool visible;
    };
    const Case cases[] = {
        {"no frame below the version", 0, -1, false},
        {"no frame at the version", 1, -1, true},
        {"a context below the version", 1, 0, false},
        {"a context at the version", 0, 1, true},
    };
    for (const Case& c : cases) {
        testCore().apiVersion = c.defaultVersion;
        AotFrameLink entry;
        if (c.contextVersion >= 0) {
            testCore().contextApiVersion = c.contextVersion;
            entry.envOrContext = AotFrameLink::contextWord(reinterpret_cast<CodeContext*>(uintptr_t(0x1000)));
            core->setFrameLinkHead(&entry);
        }
        EXPECT_EQ(toplevel->hasProperty(abs, number), c.visible) << c.what;
        EXPECT_EQ(isObjectAtom(toplevel->getPublicProperty(number, core->internCString("abs"))), c.visible)
            << c.what;
        core->setFrameLinkHead(nullptr);
    }
}

} // namespace
} // namespace razuvez
