// The functions outside any class, called by script through their package
// names.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/codepage/CodePage.h"
#include "host/security/SecureRandom.h"
#include "player/core/debugger/PlayerDebugger.h"
#include "player/core/vm/PlayerVmDebugger.h"
#include "player/display/DisplayList.h"
#include "tests/api/MessageTexts.h"
#include "tests/api/ScriptProbeFixture.h"
#include "tests/player/core/debugger/DebuggerSessionFixture.h"
#include "vm/builtins/bytes/ByteArrayObject.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// A random source that answers as its test tells it, without filling.
class AnsweringRandom : public host::SecureRandom {
public:
    explicit AnsweringRandom(Result result) : m_result(result) {}
    Result copyBytes(uint8_t*, size_t) const override { return m_result; }

private:
    Result m_result;
};

class PackageFunctionsApiTest : public ScriptProbeFixture {
protected:
    void TearDown() override
    {
        host::SecureRandom::install(nullptr);
        ScriptProbeFixture::TearDown();
    }

    // Text given in UTF-8.
    Atom utf8(const char* value) { return core->newStringFromUtf8CString(value)->toAtom(); }

    std::string utils(const char* name, std::initializer_list<Atom> arguments)
    {
        return callFunction("zephyl.utils", name, arguments);
    }
};

TEST_F(PackageFunctionsApiTest, TraceWritesItsArgumentsOneSpaceApartAsOneLine)
{
    console.clear();
    EXPECT_EQ(callFunction("", "trace",
                           {str("a"), razuvez::intAtom(1), razuvez::nullObjectAtom, razuvez::undefinedAtom, str("")}),
              "undefined");
    EXPECT_EQ(callFunction("", "trace", {}), "undefined");
    EXPECT_EQ(console, "a 1 null undefined \n\n");
}

TEST_F(PackageFunctionsApiTest, MultiByteEscapesKeepAsciiLettersAndDigitsOnly)
{
    struct Case {
        const char* function;
        const char* value; // null: the null string
        const char* expected;
    };
    const Case cases[] = {
        {"escapeMultiByte", "a b-c", "a%20b%2Dc"},
        {"escapeMultiByte", "\xc3\xa9", "%C3%A9"},
        {"escapeMultiByte", "Az09_.~", "Az09%5F%2E%7E"},
        {"escapeMultiByte", nullptr, "null"},
        {"unescapeMultiByte", "%41%4a", "AJ"},
        {"unescapeMultiByte", "%G1x", "1x"},
        {"unescapeMultiByte", "%4Gx", "x"},
        {"unescapeMultiByte", "abc%", "abc"},
        {"unescapeMultiByte", "abc%4", "abc"},
        {"unescapeMultiByte", "%C3%A9!", "\xc3\xa9!"},
        {"unescapeMultiByte", "a+b%20", "a+b "},
        {"unescapeMultiByte", nullptr, "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utils(c.function, {c.value ? utf8(c.value) : razuvez::nullObjectAtom}), c.expected)
            << c.function << " " << (c.value ? c.value : "null");
}

TEST_F(PackageFunctionsApiTest, WithTheCodePageFlagEscapesReadAndWriteTheSystemCodePage)
{
    player->versions().useCodePage = true;
    const char16_t accented[] = u"\u00e9";
    std::string bytes;
    ASSERT_TRUE(host::utf16ToWindowsCodePage(0, accented, 1, bytes));
    std::string escaped;
    for (const unsigned char byte : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", byte);
        escaped += hex;
    }
    EXPECT_EQ(utils("escapeMultiByte", {utf8("\xc3\xa9")}), escaped);
    EXPECT_EQ(utils("unescapeMultiByte", {str(escaped.c_str())}), "\xc3\xa9");
}

TEST_F(PackageFunctionsApiTest, RandomBytesComeFromTheSecureSourceUpToAKilobyte)
{
    const MessageTexts texts(core);
    EXPECT_EQ(callFunction("zephyl.crypto", "generateRandomBytes", {razuvez::intAtom(0)}), "null");
    EXPECT_EQ(callFunction("zephyl.crypto", "generateRandomBytes", {razuvez::intAtom(1025)}),
              "Error: Error #2004: One of the parameters is invalid.");
    Atom made = razuvez::undefinedAtom;
    asMovie([&] {
        Atom argv[8] = {probe(), str("zephyl.crypto"), str("generateRandomBytes"), razuvez::intAtom(1024)};
        made = razuvez::atomObject(get(argv[0], "run"))->call(3, argv);
        return made;
    });
    ASSERT_TRUE(razuvez::isObjectAtom(made));
    EXPECT_EQ(text(get(made, "length")), "1024");

    struct Case {
        host::SecureRandom::Result answer;
        const char* raised;
    };
    const Case failures[] = {
        {host::SecureRandom::kNoBuffer, "Error: Error #2004: One of the parameters is invalid."},
        {host::SecureRandom::kGeneratorFailed, "Error: Error #3699: Requested Operation failed to complete"},
    };
    for (const Case& c : failures) {
        const AnsweringRandom source(c.answer);
        host::SecureRandom::install(&source);
        EXPECT_EQ(callFunction("zephyl.crypto", "generateRandomBytes", {razuvez::intAtom(16)}), c.raised);
        host::SecureRandom::install(nullptr);
    }
}

TEST_F(PackageFunctionsApiTest, TheSecureSourceFillsEveryByteOfALargeRequest)
{
    std::vector<uint8_t> bytes(70000, 0);
    ASSERT_EQ(host::SecureRandom::current().copyBytes(bytes.data(), bytes.size()), host::SecureRandom::kFilled);
    EXPECT_NE(std::count(bytes.end() - 1000, bytes.end(), 0), 1000);
    EXPECT_EQ(host::SecureRandom::current().copyBytes(nullptr, 4), host::SecureRandom::kNoBuffer);
}

TEST_F(PackageFunctionsApiTest, SmallAnswersAndRefusals)
{
    const MessageTexts texts(core);
    struct Case {
        const char* package;
        const char* name;
        std::initializer_list<Atom> arguments;
        const char* expected;
    };
    const Case cases[] = {
        {"", "watson", {razuvez::intAtom(3109404)}, "false"},
        {"", "watson", {razuvez::intAtom(3109405)}, "true"},
        {"kelvane.utils", "TVExecute", {str("x")}, "Error: Error #2013: Feature can only be used in Zephyl Authoring."},
        {"kelvane.utils", "TVEndCommand", {razuvez::trueAtom, str("x")},
         "Error: Error #2013: Feature can only be used in Zephyl Authoring."},
        {"zephyl.profiler", "profile", {razuvez::trueAtom}, "undefined"},
        {"zephyl.debugger", "enterDebugger", {}, "undefined"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(callFunction(c.package, c.name, c.arguments), c.expected) << c.name;
    const int32_t elapsed = std::stoi(utils("getTimer", {}));
    EXPECT_GE(elapsed, 0);
}

TEST_F(PackageFunctionsApiTest, DefinitionsByNameAreFoundInTheCallersDomain)
{
    const MessageTexts texts(core);
    struct Case {
        const char* name; // null: the null string
        const char* expected;
    };
    const Case cases[] = {
        {"zephyl.geom.Point", "[class Point]"},
        {"zephyl.geom::Point", "[class Point]"},
        {"Listeners", "[class Listeners]"},
        {"Vector.<zephyl.geom.Point>", "[class Vector.<zephyl.geom::Point>]"},
        {"zephyl.geom.NoSuchClass", "ReferenceError: Error #1065: Variable zephyl.geom::NoSuchClass is not defined."},
        {nullptr, "ArgumentError: Error #1507: Argument name cannot be null."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utils("getDefinitionByName", {c.name ? str(c.name) : razuvez::nullObjectAtom}), c.expected)
            << (c.name ? c.name : "(null)");
}

TEST_F(PackageFunctionsApiTest, RedrawRegionsAreOutlinedOpaqueAndTheirEndRedrawsTheStage)
{
    DisplayList* list = movie->displayList();
    player->displayLists().add(list);
    EXPECT_EQ(callFunction("zephyl.profiler", "showRedrawRegions", {razuvez::trueAtom, razuvez::intAtom(0x00ff00)}),
              "undefined");
    EXPECT_TRUE(list->showsRedrawRegions());
    EXPECT_EQ(list->redrawRegionColor(), 0xff00ff00u);
    EXPECT_EQ(callFunction("zephyl.profiler", "showRedrawRegions", {razuvez::trueAtom}), "undefined");
    EXPECT_TRUE(list->showsRedrawRegions());
    EXPECT_EQ(list->redrawRegionColor(), 0xffff0000u) << "the default colour, opaque";
    EXPECT_EQ(callFunction("zephyl.profiler", "showRedrawRegions", {razuvez::falseAtom}), "undefined");
    EXPECT_FALSE(list->showsRedrawRegions());
    EXPECT_EQ(list->redrawRegionColor(), 0xffff0000u);
}

// A session that no debugger is attached to: the call does not stop, and
// debugging, enabled before, is off after it.
TEST_F(PackageFunctionsApiTest, EnterDebuggerWithoutAnAttachedDebuggerDoesNotStopAndEndsDebugging)
{
    debugger_test::TestPlayerLink link;
    PlayerDebugger session(link);
    session.setPlayer(nullptr);
    PlayerVmDebugger glue(core);
    glue.attachSession(&session, nullptr);
    glue.setEnabled(true);
    razuvez::VmDebugger* before = core->debugger();
    core->setDebugger(&glue);
    EXPECT_EQ(callFunction("zephyl.debugger", "enterDebugger", {}), "undefined");
    EXPECT_FALSE(glue.stopped());
    EXPECT_FALSE(glue.enabled());
    core->setDebugger(before);
    glue.attachSession(nullptr, nullptr);
}

TEST_F(PackageFunctionsApiTest, ReflectionForwardsToTheBuiltinsAndDescriptionsCarryTheClassAlias)
{
    const Atom pointClass = toplevel->apiClass(classes::zephyl_geom_Point)->toAtom();
    Atom argv[1] = {pointClass};
    const Atom point = hold(razuvez::atomObject(razuvez::atomObject(pointClass)->construct(0, argv)))->toAtom();
    EXPECT_EQ(utils("getQualifiedClassName", {point}), "zephyl.geom::Point");
    EXPECT_EQ(utils("getQualifiedSuperclassName", {point}), "Object");
    EXPECT_EQ(utils("describeType", {point}).find("alias="), std::string::npos);
    EXPECT_EQ(callFunction("zephyl.net", "registerClassAlias", {str("pt"), pointClass}), "undefined");
    for (const Atom described : {point, pointClass}) {
        const std::string description = utils("describeType", {described});
        EXPECT_NE(description.find("name=\"zephyl.geom::Point\""), std::string::npos) << description;
        EXPECT_NE(description.find("alias=\"pt\""), std::string::npos) << description;
    }
    EXPECT_EQ(utils("describeType", {razuvez::nullObjectAtom}).find("alias="), std::string::npos);
}

} // namespace
} // namespace coreplayer::api
