// ExtensionContext as script reaches it: making a context of a registered
// extension, calling its functions and the errors of each step.

#include <gtest/gtest.h>

#include "api/ApiIndices.h"
#include "api/external/ExtensionCallStack.h"
#include "api/external/ExtensionContextObject.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/MessageTexts.h"
#include "tests/api/external/TestExtension.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/core/VmObject.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

class ExtensionContextTest : public ApiCallFixture {
protected:
    void SetUp() override
    {
        ApiCallFixture::SetUp();
        test::journal = {};
        NativeExtensionRegistry::add(*player->globals(), new test::TestExtension());
    }

    Atom contextClass() { return toplevel->apiClass(classes::zephyl_external_ExtensionContext)->toAtom(); }
    Atom str(const char* value) { return core->internLatin1(value)->toAtom(); }

    Atom create(Atom id, Atom type)
    {
        return call(contextClass(), "createExtensionContext", {id, type});
    }
    Atom create() { return create(str("test.ext"), str("kind")); }

    std::string outcomeOf(const std::function<Atom()>& body)
    {
        const MessageTexts texts(core);
        return outcome(body);
    }
};

TEST_F(ExtensionContextTest, MakingAContextRunsTheInitializerOnceAndHandsTheTypeOn)
{
    const struct {
        const char* name;
        Atom type;
        const char* seen;
    } cases[] = {
        {"a type", str("kind"), "kind"},
        {"a null type reaches the initializer as an empty text", razuvez::nullObjectAtom, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Atom made = hold(razuvez::atomObject(create(str("test.ext"), c.type)))->toAtom();
        EXPECT_EQ(text(made), "[object ExtensionContext]");
        EXPECT_EQ(test::journal.contextType, c.seen);
    }
    EXPECT_EQ(test::journal.initializerCalls, 1);
}

TEST_F(ExtensionContextTest, MakingAContextIsRefusedOrAnswersNull)
{
    const struct {
        const char* name;
        Atom id;
        const char* outcome;
    } cases[] = {
        {"a null id", razuvez::nullObjectAtom, "ArgumentError: Error #2004: One of the parameters is invalid."},
        {"an id nobody registered", str("other.ext"), "null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcomeOf([&] { return create(c.id, str("")); }), c.outcome) << c.name;
}

TEST_F(ExtensionContextTest, AnExtensionWithoutInitializerGivesContextsWithoutFunctions)
{
    test::journal.hasInitializer = false;
    const Atom context = create();
    ASSERT_TRUE(razuvez::isObjectAtom(context));
    EXPECT_EQ(test::journal.initializerCalls, 0);
    EXPECT_EQ(outcomeOf([&] { return call(context, "call", {str("echo")}); }),
              "ArgumentError: Error #3500: The extension context does not have a method with the name echo.");
}

TEST_F(ExtensionContextTest, CallsConvertArgumentsAndResults)
{
    const Atom context = create();
    EXPECT_EQ(text(call(context, "call", {str("echo"), str("hello"), razuvez::intAtom(2)})), "hello");
    EXPECT_EQ(call(context, "call", {str("echo"), razuvez::intAtom(7)}), razuvez::intAtom(7));
    EXPECT_EQ(call(context, "call", {str("echo")}), razuvez::nullObjectAtom);
    // The first of two functions of one name is the one called.
    test::journal.probe = [](const std::string& name, uint32_t, ZREObject[]) {
        ZREObject made = nullptr;
        ZRENewObjectFromUTF8(uint32_t(name.size()), reinterpret_cast<const uint8_t*>(name.c_str()), &made);
        return made;
    };
    EXPECT_EQ(text(call(context, "call", {str("first")})), "first");
    EXPECT_EQ(ExtensionCallStack::depth(), 0);
}

TEST_F(ExtensionContextTest, CallErrorsTable)
{
    const Atom context = create();
    ZREObject kept = nullptr;
    test::journal.probe = [&](const std::string&, uint32_t argc, ZREObject argv[]) { return kept = argc ? argv[0] : kept; };
    call(context, "call", {str("probe"), str("kept")});
    const Atom bytesClass = toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray)->toAtom();
    const Atom bitmapClass = toplevel->apiClass(classes::zephyl_display_BitmapData)->toAtom();
    const auto made = [](Atom classAtom, std::initializer_list<Atom> arguments) {
        Atom argv[3] = {classAtom};
        int32_t argc = 0;
        for (Atom argument : arguments)
            argv[++argc] = argument;
        return razuvez::atomObject(classAtom)->construct(argc, argv);
    };
    const char* invalidState = "Error: Error #3503: The extension was left in an invalid state.";
    const struct {
        const char* name;
        std::function<ZREObject(const std::string&, uint32_t, ZREObject[])> probe;
        const char* function;
        bool passesBitmap;
        const char* outcome;
    } cases[] = {
        {"an unknown name", nullptr, "none", false,
         "ArgumentError: Error #3500: The extension context does not have a method with the name none."},
        {"a handle of an earlier call", [&](const std::string&, uint32_t, ZREObject[]) { return kept; }, "probe", false,
         "Error: Error #3502: The extension returned an invalid value."},
        {"a byte array left acquired, before the invalid result",
         [&](const std::string&, uint32_t, ZREObject argv[]) {
             ZREByteArrayInfo info{};
             ZREAcquireByteArray(argv[0], &info);
             return kept;
         },
         "probe", false, invalidState},
        {"a bitmap left acquired, before the invalid result",
         [&](const std::string&, uint32_t, ZREObject argv[]) {
             ZREBitmapInfo info{};
             ZREAcquireBitmapData(argv[0], &info);
             return kept;
         },
         "probe", true, invalidState},
    };
    for (const auto& c : cases) {
        test::journal.probe = c.probe;
        const Atom argument = c.passesBitmap ? made(bitmapClass, {razuvez::intAtom(2), razuvez::intAtom(2)})
                                             : made(bytesClass, {});
        EXPECT_EQ(outcomeOf([&] { return call(context, "call", {str(c.function), argument}); }), c.outcome) << c.name;
        EXPECT_EQ(ExtensionCallStack::depth(), 0) << c.name;
    }
}

TEST_F(ExtensionContextTest, DisposeRunsTheContextFinalizerOnceAndEndsCalls)
{
    const Atom context = create();
    toplevel->setPublicProperty(context, core->internCString("scriptData"), str("kept"));
    EXPECT_EQ(text(get(context, "scriptData")), "kept");
    call(context, "dispose", {});
    call(context, "dispose", {});
    EXPECT_EQ(test::journal.contextFinalizerCalls, 1);
    const char* disposed = "Error: Error #3501: The extension context has already been disposed.";
    EXPECT_EQ(outcomeOf([&] { return call(context, "call", {str("echo")}); }), disposed);
    EXPECT_EQ(outcomeOf([&] { return get(context, "scriptData"); }), disposed);
}

TEST_F(ExtensionContextTest, AContextMadeByItsConstructorHasNoFunctions)
{
    Atom argv[1] = {contextClass()};
    const Atom context = razuvez::atomObject(contextClass())->construct(0, argv);
    EXPECT_EQ(outcomeOf([&] { return call(context, "call", {str("echo")}); }),
              "ArgumentError: Error #3500: The extension context does not have a method with the name echo.");
    call(context, "dispose", {});
    EXPECT_EQ(test::journal.contextFinalizerCalls, 0);
    EXPECT_EQ(outcomeOf([&] { return call(context, "call", {str("echo")}); }),
              "Error: Error #3501: The extension context has already been disposed.");
}

TEST_F(ExtensionContextTest, ExtensionDirectoryErrorsTable)
{
    const struct {
        const char* name;
        Atom id;
        const char* outcome;
    } cases[] = {
        {"a null id", razuvez::nullObjectAtom, "TypeError: Error #2007: Parameter extensionID must be non-null."},
        {"an unknown id", str("other.ext"),
         "ArgumentError: Error #1508: The value specified for argument extensionID is invalid."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcomeOf([&] { return get(call(contextClass(), "getExtensionDirectory", {c.id}), "nativePath"); }),
                  c.outcome)
            << c.name;
    }
}

TEST_F(ExtensionContextTest, TheThreadsCallStackGrowsByFiveQuarters)
{
    auto* context = reinterpret_cast<ExtensionContextObject*>(0x1000);
    EXPECT_EQ(ExtensionCallStack::capacity(), 0);
    for (int32_t i = 0; i < ExtensionCallStack::kInitialCapacity; ++i)
        ExtensionCallStack::push(context);
    EXPECT_EQ(ExtensionCallStack::capacity(), 128);
    ExtensionCallStack::push(context);
    EXPECT_EQ(ExtensionCallStack::capacity(), 160);
    EXPECT_EQ(ExtensionCallStack::current(), context);
    while (ExtensionCallStack::depth() > 0)
        ExtensionCallStack::pop();
    EXPECT_EQ(ExtensionCallStack::capacity(), 0);
    EXPECT_EQ(ExtensionCallStack::current(), nullptr);
}

// A worker's player offers no extensions.
class WorkerExtensionContextTest : public ApiCallFixture {
protected:
    CorePlayer* makePlayer() override
    {
        primordial = globals->createPlatformPlayer(gc);
        return new CorePlayer(globals.get(), gc, primordial);
    }
    void TearDown() override
    {
        delete primordial;
        ApiCallFixture::TearDown();
    }

    CorePlayer* primordial = nullptr;
};

TEST_F(WorkerExtensionContextTest, BothStaticsRaise3731)
{
    const MessageTexts texts(core);
    const Atom contextClass = toplevel->apiClass(classes::zephyl_external_ExtensionContext)->toAtom();
    const Atom id = core->internCString("test.ext")->toAtom();
    const std::string made = outcome([&] { return call(contextClass, "createExtensionContext", {id, id}); });
    const std::string directory = outcome([&] { return call(contextClass, "getExtensionDirectory", {id}); });
    for (const std::string& refused : {made, directory})
        EXPECT_EQ(refused, "Error: Error #3731: This feature is not available within this context.");
}

} // namespace
} // namespace coreplayer::api
