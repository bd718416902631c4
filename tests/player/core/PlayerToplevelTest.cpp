#include <string>

#include "api/ApiIndices.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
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

std::string toplevelTestText(razuvez::String* text) { return razuvez::StringUtf8View(text).c_str(); }

// The class's qualified name, package first.
std::string toplevelTestClassName(razuvez::VmObject* classObject)
{
    razuvez::Traits* traits = static_cast<razuvez::ClassClosure*>(classObject)->instanceTraits();
    std::string uri = toplevelTestText(traits->ns()->uri());
    // The API-version mark is the last character of a versioned URI.
    while (!uri.empty() && (uri.back() & 0xC0) == 0x80)
        uri.pop_back();
    if (!uri.empty() && static_cast<unsigned char>(uri.back()) >= 0xE0)
        uri.pop_back();
    return uri + "::" + toplevelTestText(traits->name());
}

TEST_F(PlayerToplevelTest, TheApiClassesSitAtTheirPinnedIds)
{
    EXPECT_EQ(core->apiPool()->classCount(), int32_t(api::kClassCount));
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "zephyl.errors::StackOverflowError"},
        {1, "zephyl.errors::ScriptTimeoutError"},
        {2, "zephyl.errors::InvalidSWFError"},
        {24, "zephyl.system::WorkerDomain"},
        {47, "zephyl.display::Graphics"},
        {402, "zephyl.display::DisplayObject"},
        {406, "zephyl.system::Worker"},
        {430, "zephyl.media::SoundChannel"},
        {478, "zephyl.display::InteractiveObject"},
        {482, "zephyl.display::Shape"},
        {503, "zephyl.display::DisplayObjectContainer"},
        {509, "zephyl.display::Sprite"},
        {512, "zephyl.display::Stage"},
        {515, "zephyl.display::MovieClip"},
    };
    for (const auto& [classId, name] : cases) {
        const uint32_t id = classId;
        razuvez::VmObject* classObject = nullptr;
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
    const char* names[] = {"StackOverflowError", "ScriptTimeoutError", "InvalidSWFError"};
    for (uint32_t id = 0; id < 3; ++id) {
        razuvez::Atom argv[1] = {razuvez::nullObjectAtom};
        razuvez::Atom plain = razuvez::undefinedAtom;
        ASSERT_FALSE(raised([&] { plain = toplevel->apiClass(id)->construct(0, argv); }).raised);
        EXPECT_EQ(toplevelTestText(core->convertToString(plain)), names[id]);
        razuvez::Atom withArgs[3] = {razuvez::nullObjectAtom, core->internCString("m")->toAtom(), razuvez::intAtom(7)};
        const razuvez::Atom made = toplevel->apiClass(id)->construct(2, withArgs);
        EXPECT_EQ(toplevelTestText(core->convertToString(made)), std::string(names[id]) + ": m");
        razuvez::Atom errorClass = toplevel->builtinClass(razuvez::Toplevel::kErrorClass)->toAtom();
        EXPECT_EQ(toplevel->instanceOf(made, errorClass), razuvez::trueAtom);
        const razuvez::Atom errorId = toplevel->getPublicProperty(made, core->internCString("errorID"));
        EXPECT_EQ(errorId, razuvez::intAtom(7));
    }
}

TEST_F(PlayerToplevelTest, TheCurrentMovieIsThatOfTheInnermostCodeContext)
{
    const RaisedError outside = raised([&] { toplevel->currentMovie(); });
    EXPECT_TRUE(outside.raised);
    EXPECT_EQ(outside.text, "SecurityError: Error #2000");

    auto* movie = reinterpret_cast<PlayerMovie*>(uintptr_t(0x1000));
    PlayerCodeContext* context = PlayerCodeContext::create(gc, core->apiDomainEnv(), 29,
                                                           PlayerCompatibilityFlags::create(gc, 29), movie);
    CodeContextScope scope(core, context);
    EXPECT_EQ(toplevel->currentMovie(), movie);
    EXPECT_EQ(toplevel->currentDomainEnv(), core->apiDomainEnv());
}

} // namespace
} // namespace coreplayer
