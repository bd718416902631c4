/*
 * Exercises the player toplevel as script meets it: the API class table and the player's error
 * classes, the lookup of the calling movie and its sandbox, permission to read the sampler, and
 * the errors for refused access codes. Calls expected to raise run inside the fixture's raised(),
 * which turns a script exception into text to compare. Tests that need a caller create a
 * PlayerCodeContext and make it current with a CodeContextScope; the scope's lifetime decides
 * which movie counts as the caller.
 */
#include <string>

#include "api/ApiIndices.h"
#include "player/core/player/PlayerMovie.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "tests/api/MessageTexts.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/Namespace.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/StringUtf8View.h"

namespace coreplayer {
namespace {

using PlayerToplevelTest = PlayerVmCoreFixture;

// Copies the text into a std::string before the temporary view is destroyed, so the result does
// not depend on the view.
std::string toplevelTestText(razuvez::String* text) { return razuvez::StringUtf8View(text).c_str(); }

// The class's qualified name, package first.
std::string toplevelTestClassName(razuvez::VmObject* classObject)
{
    // The cast is unchecked, so classObject must really be a class closure.
    razuvez::Traits* traits = static_cast<razuvez::ClassClosure*>(classObject)->instanceTraits();
    std::string uri = toplevelTestText(traits->ns()->uri());
    // The API-version mark is the last character of a versioned URI.
    while (!uri.empty() && (uri.back() & 0xC0) == 0x80)
        uri.pop_back();
    // The mark is a character of three UTF-8 bytes. If a URI ends in 'y' EE 80 80, the loop drops
    // 80 80 and this step drops EE; a plain 'y' (0x79) passes both steps untouched.
    if (!uri.empty() && static_cast<unsigned char>(uri.back()) >= 0xE0)
        uri.pop_back();
    return uri + "::" + toplevelTestText(traits->name());
}

TEST_F(PlayerToplevelTest, TheApiClassesSitAtTheirPinnedIds)
{
    EXPECT_EQ(core->apiPool()->classCount(), int32_t(api::kClassCount));
    // The rows are samples spread over the table. A class inserted or removed would shift the ids
    // after it, so the higher rows notice a change further down.
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "zephyl.errors::StackOverflowError"},
        {1, "zephyl.errors::ScriptTimeoutError"},
        {2, "zephyl.errors::InvalidSWFError"},
        {24, "zephyl.system::WorkerDomain"},
        {47, "zephyl.display::Graphics"},
        {69, "zephyl.system::SecurityDomain"},
        {402, "zephyl.display::DisplayObject"},
        {406, "zephyl.system::Worker"},
        {424, "kelvane.utils::ProductManager"},
        {430, "zephyl.media::SoundChannel"},
        {478, "zephyl.display::InteractiveObject"},
        {482, "zephyl.display::Shape"},
        {503, "zephyl.display::DisplayObjectContainer"},
        {509, "zephyl.display::Sprite"},
        {512, "zephyl.display::Stage"},
        {515, "zephyl.display::MovieClip"},
    };
    for (const auto& [classId, name] : cases) {
        // A C++17 lambda cannot capture a structured binding, so the id is copied into a plain
        // variable.
        const uint32_t id = classId;
        razuvez::VmObject* classObject = nullptr;
        // An error leaves the lambda by a jump back to the setjmp in raised(), which runs no
        // destructors. The body therefore just assigns to a plain pointer declared outside it.
        const RaisedError error = raised([&] { classObject = toplevel->apiClass(id); });
        ASSERT_FALSE(error.raised) << id << ": " << error.text;
        EXPECT_EQ(toplevelTestClassName(classObject), name) << id;
        EXPECT_EQ(toplevel->apiClasses()->classAt(id), classObject) << "one class object per id";
    }
    EXPECT_EQ(toplevel->workerClass(), toplevel->apiClass(406));
    EXPECT_EQ(toplevel->workerDomainClass(), toplevel->apiClass(24));
}

TEST_F(PlayerToplevelTest, ThePlayerErrorClassesNameThemselvesAndKeepTheirArguments)
{
    // The index is the class id, matching rows 0 to 2 of the pinned table.
    const char* names[] = {"StackOverflowError", "ScriptTimeoutError", "InvalidSWFError"};
    for (uint32_t id = 0; id < 3; ++id) {
        // Slot 0 holds the receiver and is not counted: construct(0) still takes an array of one,
        // and construct(2) an array of three.
        razuvez::Atom argv[1] = {razuvez::nullObjectAtom};
        razuvez::Atom plain = razuvez::undefinedAtom;
        ASSERT_FALSE(raised([&] { plain = toplevel->apiClass(id)->construct(0, argv); }).raised);
        EXPECT_EQ(toplevelTestText(core->convertToString(plain)), names[id]);
        razuvez::Atom withArgs[3] = {razuvez::nullObjectAtom, core->internCString("m")->toAtom(), razuvez::intAtom(7)};
        const razuvez::Atom made = toplevel->apiClass(id)->construct(2, withArgs);
        // The second argument, 7, does not show in the text; it comes back below as errorID.
        EXPECT_EQ(toplevelTestText(core->convertToString(made)), std::string(names[id]) + ": m");
        razuvez::Atom errorClass = toplevel->builtinClass(razuvez::Toplevel::kErrorClass)->toAtom();
        // The errors are instances of the builtin Error class, so script that catches Error
        // catches them too.
        EXPECT_EQ(toplevel->instanceOf(made, errorClass), razuvez::trueAtom);
        const razuvez::Atom errorId = toplevel->getPublicProperty(made, core->internCString("errorID"));
        EXPECT_EQ(errorId, razuvez::intAtom(7));
    }
}

TEST_F(PlayerToplevelTest, TheCurrentMovieIsThatOfTheInnermostCodeContext)
{
    const RaisedError outside = raised([&] { toplevel->currentMovie(); });
    EXPECT_TRUE(outside.raised);
    // No message texts are loaded in this test, so the error carries just its number.
    EXPECT_EQ(outside.text, "SecurityError: Error #2000");

    // A made-up address will do because the toplevel returns the pointer without reading through
    // it. It must not be dereferenced.
    auto* movie = reinterpret_cast<PlayerMovie*>(uintptr_t(0x1000));
    PlayerCodeContext* context = PlayerCodeContext::create(gc, core->apiDomainEnv(), 29,
                                                           PlayerCompatibilityFlags::create(gc, 29), movie);
    // Makes the context the innermost one until the end of the test.
    CodeContextScope scope(core, context);
    EXPECT_EQ(toplevel->currentMovie(), movie);
    EXPECT_EQ(toplevel->currentDomainEnv(), core->apiDomainEnv());
}

// A movie that names its sandbox and loaded movie by tokens the toplevel
// hands back without reading them.
class TokenMovie : public PlayerMovie {
public:
    // Passing 0 gives a movie without a sandbox or loaded movie, since the getters then return
    // null.
    TokenMovie(uintptr_t sandbox, uintptr_t loaded) : m_sandbox(sandbox), m_loaded(loaded) {}
    bool isLoaded() const override { return true; }
    void unload() override {}
    const char* url() const override { return nullptr; }
    SecurityContext* securityContext() const override { return reinterpret_cast<SecurityContext*>(m_sandbox); }
    void release() override {}
    ScriptPlayer* loadedMovie() override { return reinterpret_cast<ScriptPlayer*>(m_loaded); }

private:
    uintptr_t m_sandbox;
    uintptr_t m_loaded;
};

TEST_F(PlayerToplevelTest, TheCallersSandboxAndMovieAreThoseOfTheInnermostCodeContext)
{
    TokenMovie outer(0x2000, 0x3000);
    TokenMovie inner(0x4000, 0x5000);
    TokenMovie unsandboxed(0, 0);
    auto contextOf = [&](PlayerMovie* movie) {
        return PlayerCodeContext::create(gc, core->apiDomainEnv(), 29, PlayerCompatibilityFlags::create(gc, 29), movie);
    };
    // Each query gets its own raised(), so the error of the first does not keep the second from
    // running.
    const auto refusals = [&] {
        return std::pair{raised([&] { toplevel->currentSecurityContext(); }).text,
                         raised([&] { toplevel->currentScriptPlayer(); }).text};
    };
    EXPECT_EQ(refusals(), std::pair(std::string("SecurityError: Error #2000"), std::string("SecurityError: Error #2000")));

    // Stays open to the end of the test, beneath the scopes opened later.
    CodeContextScope outerScope(core, contextOf(&outer));
    {
        // Ends with this block, before the checks that follow it, which show that closing a scope
        // uncovers the one below.
        CodeContextScope innerScope(core, contextOf(&inner));
        EXPECT_EQ(toplevel->currentSecurityContext(), reinterpret_cast<SecurityContext*>(uintptr_t(0x4000)));
        EXPECT_EQ(toplevel->currentScriptPlayer(), reinterpret_cast<ScriptPlayer*>(uintptr_t(0x5000)));
    }
    EXPECT_EQ(toplevel->currentSecurityContext(), reinterpret_cast<SecurityContext*>(uintptr_t(0x2000)));
    EXPECT_EQ(toplevel->currentScriptPlayer(), reinterpret_cast<ScriptPlayer*>(uintptr_t(0x3000)));

    // Code of a movie that has no sandbox or loaded movie yet is refused too.
    CodeContextScope unsandboxedScope(core, contextOf(&unsandboxed));
    // The outer scope is still open here, yet its sandbox and movie are not used as a fallback:
    // the innermost context alone counts.
    EXPECT_EQ(refusals(), std::pair(std::string("SecurityError: Error #2000"), std::string("SecurityError: Error #2000")));
}

TEST_F(PlayerToplevelTest, OnlyTrustedSandboxesMayReadTheSampler)
{
    // With no code context the answer is a plain false, where currentSecurityContext raises an
    // error.
    EXPECT_FALSE(toplevel->isSamplerTrusted()) << "outside script";
    const struct {
        int32_t sandboxType;
        bool trusted;
    } cases[] = {{kSandboxRemote, false},       {kSandboxLocalWithFile, false}, {kSandboxLocalWithNetwork, false},
                 {kSandboxLocalTrusted, true},  {kSandboxRuntime, true},        {kSandboxApplication, true}};
    for (const auto& c : cases) {
        // A real sandbox this time, because the answer depends on its type; the loaded movie stays
        // a token.
        SecurityContext* sandbox = player->securityContexts().createContext(
            UrlResolution::fromString("http://a.example/m.swf", nullptr), c.sandboxType, 10, true, false);
        TokenMovie movie(reinterpret_cast<uintptr_t>(sandbox), 0x1000);
        // Declared after the movie and inside the loop, so the scope closes before its movie is
        // destroyed and before the next row begins.
        CodeContextScope scope(core, PlayerCodeContext::create(gc, core->apiDomainEnv(), 29,
                                                               PlayerCompatibilityFlags::create(gc, 29), &movie));
        EXPECT_EQ(toplevel->isSamplerTrusted(), c.trusted) << sandbox->sandboxTypeName();
    }
}

TEST_F(PlayerToplevelTest, RefusedAccessCodesRaiseTheirSecurityErrors)
{
    api::MessageTexts texts(core);
    // The message for code 8 quotes this setting, and 1 is the value that it words as "internal".
    ASSERT_TRUE(player->setAllowNetworking(1));
    struct Case {
        int32_t code;
        const char* target;
        const char* expected;
    };
    const Case cases[] = {
        {0, "http://t/", ""},
        {1, "http://t/", ""},
        {2, "http://t/", "Error #2193: Security sandbox violation: op: http://c/ cannot access http://t/."},
        {3, "http://t/",
         "Error #2122: Security sandbox violation: op: http://c/ cannot access http://t/. A policy file is required, "
         "but the checkPolicyFile flag was not set when this media was loaded."},
        {4, "http://t/",
         "Error #2123: Security sandbox violation: op: http://c/ cannot access http://t/. No policy files granted "
         "access."},
        {5, "file:///t",
         "Error #2148: SWF file http://c/ cannot access local resource file:///t. Only local-with-filesystem and "
         "trusted local SWF files may access local resources."},
        {6, "http://t/", "Error #2028: Local-with-filesystem SWF file http://c/ cannot access Internet URL http://t/."},
        {7, "bad:t", "Error #2147: Forbidden protocol in URL bad:t."},
        {8, "http://t/",
         "Error #2146: Security sandbox violation: http://c/ cannot call op because the HTML/container parameter "
         "allowNetworking has the value internal."},
        {9, "  HTTPS://t:8443/x", "Error #2156: Port 8443 may not be accessed using protocol https. Calling SWF was http://c/."},
        {9, "http://u:1@t:25/", "Error #2156: Port 25 may not be accessed using protocol http. Calling SWF was http://c/."},
        {9, "ftp://t:21/", "Error #2156: Port 21 may not be accessed using protocol ftp. Calling SWF was http://c/."},
        // The record parses ports of web and ftp URLs only; others keep its default.
        {9, "gopher://t:70/", "Error #2156: Port 80 may not be accessed using protocol <unknown>. Calling SWF was http://c/."},
        {10, "javascript:x()",
         "Error #2169: The method op may not be used for browser scripting.  The URL javascript:x() requested by "
         "http://c/ is being ignored.  If you intend to call browser script, use navigateToURL instead."},
        {11, "http://t/",
         "Error #2176: Certain actions, such as those that display a pop-up window, may only be invoked upon user "
         "interaction, for example by a mouse click or button press."},
        {12, "http://t/", ""},
    };
    for (const Case& c : cases) {
        const RaisedError error = raised([&] { toplevel->throwSecurityError(c.code, "op", "http://c/", c.target); });
        // The first character of the expected text is 0 exactly when the text is empty, that is,
        // when no error is wanted.
        EXPECT_EQ(error.raised, *c.expected != 0) << c.code;
        if (error.raised)
            EXPECT_EQ(error.text, std::string("SecurityError: ") + c.expected) << c.code;
    }
}

} // namespace
} // namespace coreplayer
