#pragma once

// A player whose movie carries the game's block, as the game's movie does:
// its DoABC stub names the block, which the program binds to its compiled
// code. Tests reach the game's classes by qualified name, as game code does.

#include <algorithm>
#include <string>
#include <vector>

#include "game/library/GameBindings.h"
#include "player/core/player/QueuedActions.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/swf/ScriptCoreTagHost.h"
#include "player/swf/ScriptPlayer.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/MessageTexts.h"
#include "tests/game/tween/VirtualWallClock.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/core/Domain.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/Namespace.h"
#include "vm/core/ScriptEnv.h"
#include "vm/exec/DomainLookup.h"

namespace vyr::game::test {

inline constexpr const char* kBasicTween = "com.glidekit::BasicTween";

class GameBlockFixture : public coreplayer::api::ApiCallFixture {
protected:
    void SetUp() override
    {
        razuvez::WallClock::install(&wallClock);
        ApiCallFixture::SetUp();
        texts = std::make_unique<coreplayer::api::MessageTexts>(core);
        record = bindGameScripts();
        records.insert(records.begin(), record);
        razuvez::kCompiledAbcRecords = {records.data(), records.size()};
        host = std::make_unique<coreplayer::ScriptCoreTagHost>(player);
        ASSERT_NO_FATAL_FAILURE(loadGameMovie());
        journal = array({});
    }

    void TearDown() override
    {
        if (list && list->rootNode())
            list->rootNode()->releaseRenderData();
        player->setMainDisplayList(nullptr);
        razuvez::kCompiledAbcRecords = {};
        texts.reset();
        host.reset();
        ApiCallFixture::TearDown();
        razuvez::WallClock::install(nullptr);
    }

    // The block's stub: a version word 0, then the block's identity.
    static std::vector<uint8_t> stub(const razuvez::CompiledAbcRecord* block)
    {
        std::vector<uint8_t> bytes(4 + razuvez::CompiledAbcRecord::kIdentityLength, 0);
        std::copy(block->identity, block->identity + razuvez::CompiledAbcRecord::kIdentityLength, bytes.begin() + 4);
        return bytes;
    }

    // What the movie's first frame holds after the block: definitions and
    // placements in the movie builder's description language.
    virtual std::string firstFrame() const { return ""; }

    void loadGameMovie()
    {
        const std::vector<uint8_t> bytes = swfbuild::MovieWriter::write(
            swfbuild::MovieDescription::build("game.swfd",
                                              "movie version 10\nfile_attributes 0x08\nabc lazy data "
                                                  + swfbuild::hexOperand(stub(record)) + "\n" + firstFrame() + "frame\n",
                                              ".")
                .movie);
        movie = hold(new (gc, coreplayer::ScriptPlayer::kAllocFlags) coreplayer::ScriptPlayer(player));
        movie->setUrl("app:/game.swf");
        movie->setTagHost(host.get());
        host->setRootMovie(movie);
        movie->setRunsScript3(true);
        // The tween clock's shape hears the frames of the main display list.
        list = hold(coreplayer::DisplayList::create(player));
        player->setMainDisplayList(list);
        movie->setDisplayList(list);
        movie->receiveBytes(bytes.data(), int32_t(bytes.size()), true);
        coreplayer::UrlResolution url;
        player->resolveUrlPlain("app:/game.swf", url);
        movie->setSecurityContext(player->securityContexts().contextForMovie(
            url, movie->swfVersion(), true, coreplayer::SecurityContextTable::kLocalWithFile, false));
        // Shown as the player shows it, root and placed clips made, so that
        // tests reach the clips the first frame places.
        const coreplayer::RaisedError error = raised([&] {
            movie->seekToFrame(0, false);
            player->queuedActions().executeQueuedActions();
        });
        ASSERT_FALSE(error.raised) << error.text;
    }

    // The class of the qualified name ("com.glidekit::BasicTween"), looked up
    // as the game's compiled code names it: in the package's public namespace
    // marked with the version the block was loaded at. A failed lookup
    // answers undefined and leaves its error; `definition` fails the test on it.
    razuvez::Atom lookUp(const char* qualifiedName, coreplayer::RaisedError& error)
    {
        // Outside the raising body: an error leaves it without destructors.
        const std::string name = qualifiedName;
        const size_t split = name.rfind("::");
        razuvez::String* uri = core->internLatin1(split == std::string::npos ? "" : name.substr(0, split).c_str());
        razuvez::String* local =
            core->internLatin1(split == std::string::npos ? name.c_str() : name.substr(split + 2).c_str());
        razuvez::Atom found = razuvez::undefinedAtom;
        error = raised([&] {
            coreplayer::MovieScriptEnv* env = core->movieScriptEnv(&movie->scriptSide());
            razuvez::Namespace* ns = core->internNamespace(
                core->newNamespace(uri, razuvez::Namespace::kPublic, env->codeContext()->apiVersion()));
            razuvez::MethodInfo* script =
                razuvez::DomainLookup::lookupScriptInDomains(env->domainEnv()->domain(), local, ns, false);
            razuvez::ScriptEnv* scriptEnv = script ? env->domainEnv()->findScriptEnv(script) : nullptr;
            const razuvez::Multiname multiname(ns, local);
            if (!scriptEnv)
                toplevel->throwReferenceErrorName(1065, &multiname);
            const razuvez::Atom global = scriptEnv->initGlobal()->toAtom();
            found = toplevel->readProperty(global, &multiname, toplevel->toDispatchTable(global));
        });
        return found;
    }

    razuvez::Atom definition(const char* qualifiedName)
    {
        coreplayer::RaisedError error;
        const razuvez::Atom found = lookUp(qualifiedName, error);
        EXPECT_FALSE(error.raised) << qualifiedName << ": " << error.text;
        return found;
    }

    razuvez::Atom number(double value) { return core->atomFromDouble(value); }
    razuvez::Atom string(const char* value) { return core->internLatin1(value)->toAtom(); }

    // A static function of the class called with the arguments; the text of
    // its answer or of the error it raised.
    std::string callStatic(const char* qualifiedName, const char* function,
                           std::initializer_list<razuvez::Atom> arguments)
    {
        return outcome([&] { return call(definition(qualifiedName), function, arguments); });
    }

    // A plain dynamic object with the given properties.
    razuvez::Atom plain(std::initializer_list<std::pair<const char*, razuvez::Atom>> properties)
    {
        razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
        razuvez::Atom argv[1] = {objectClass->toAtom()};
        const razuvez::Atom object = hold(razuvez::atomObject(objectClass->construct(0, argv)))->toAtom();
        for (const auto& [name, value] : properties)
            toplevel->setPublicProperty(object, core->internLatin1(name), value);
        return object;
    }

    razuvez::Atom array(std::initializer_list<razuvez::Atom> elements)
    {
        razuvez::VmObject* arrayClass = toplevel->builtinClass(razuvez::builtin::classes::Array);
        razuvez::Atom argv[1] = {arrayClass->toAtom()};
        const razuvez::Atom made = hold(razuvez::atomObject(arrayClass->construct(0, argv)))->toAtom();
        for (razuvez::Atom element : elements)
            call(made, "push", {element});
        return made;
    }

    // A function that appends its arguments to the journal, as the game's
    // callbacks are called: without a receiver, with their params.
    // The journal's own push, bound to it, as a plain read of "push" gives
    // the prototype's function, which would push onto the global object.
    razuvez::Atom recorder()
    {
        razuvez::Namespace* as3 = core->internNamespace(
            core->newNamespace(core->internLatin1("http://zephyl.razuvez/AS3/builtin"), razuvez::Namespace::kPublic, 0));
        const razuvez::Multiname push(as3, core->internLatin1("push"));
        return toplevel->readProperty(journal, &push, toplevel->toDispatchTable(journal));
    }
    std::string journalText() { return text(journal); }

    // The player's next frame, the given milliseconds after the last.
    coreplayer::RaisedError frameAfter(uint64_t milliseconds)
    {
        clock.advanceMs(milliseconds);
        return raised([&] { player->broadcasts().broadcastEnterFrame(); });
    }

    // A static function of a tween class called with the arguments; fails
    // the test when it raises.
    razuvez::Atom tweenCall(const char* qualifiedName, const char* function,
                            std::initializer_list<razuvez::Atom> arguments)
    {
        razuvez::Atom answer = razuvez::undefinedAtom;
        const coreplayer::RaisedError error =
            raised([&] { answer = call(definition(qualifiedName), function, arguments); });
        EXPECT_FALSE(error.raised) << function << ": " << error.text;
        return answer;
    }

    double numberOf(razuvez::Atom object, const char* name) { return core->convertToNumber(get(object, name)); }

    VirtualWallClock wallClock{clock};
    std::unique_ptr<coreplayer::api::MessageTexts> texts;
    razuvez::Atom journal = razuvez::undefinedAtom;
    const razuvez::CompiledAbcRecord* record = nullptr;
    // The game's block, then any of the test's own that its first frame
    // carries (added before SetUp).
    std::vector<const razuvez::CompiledAbcRecord*> records;
    std::unique_ptr<coreplayer::ScriptCoreTagHost> host;
    coreplayer::ScriptPlayer* movie = nullptr;
    coreplayer::DisplayList* list = nullptr;
};

} // namespace vyr::game::test
