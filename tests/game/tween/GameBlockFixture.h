#pragma once

// A player whose movie carries the game's block, as the game's movie does:
// its DoABC stub names the block, which the program binds to its compiled
// code. Tests reach the game's classes by qualified name, as game code does.

#include <string>
#include <vector>

#include "game/library/GameBindings.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/swf/ScriptCoreTagHost.h"
#include "player/swf/ScriptPlayer.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/MessageTexts.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/core/Domain.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/Namespace.h"
#include "vm/core/ScriptEnv.h"
#include "vm/exec/DomainLookup.h"

namespace vyr::game::test {

class GameBlockFixture : public coreplayer::api::ApiCallFixture {
protected:
    void SetUp() override
    {
        ApiCallFixture::SetUp();
        record = bindGameScripts();
        razuvez::kCompiledAbcRecords = {&record, 1};
        host = std::make_unique<coreplayer::ScriptCoreTagHost>(player);
        ASSERT_NO_FATAL_FAILURE(loadGameMovie());
    }

    void TearDown() override
    {
        razuvez::kCompiledAbcRecords = {};
        host.reset();
        ApiCallFixture::TearDown();
    }

    // The block's stub: a version word 0, then the block's identity.
    static std::vector<uint8_t> stub(const razuvez::CompiledAbcRecord* block)
    {
        std::vector<uint8_t> bytes(4, 0);
        bytes.insert(bytes.end(), block->identity, block->identity + razuvez::CompiledAbcRecord::kIdentityLength);
        return bytes;
    }

    void loadGameMovie()
    {
        const std::vector<uint8_t> bytes = swfbuild::MovieWriter::write(
            swfbuild::MovieDescription::build(
                "game.swfd",
                "movie version 10\nfile_attributes 0x08\nabc data " + swfbuild::hexOperand(stub(record)) + "\nframe\n",
                ".")
                .movie);
        movie = hold(new (gc, coreplayer::ScriptPlayer::kAllocFlags) coreplayer::ScriptPlayer(player));
        movie->setUrl("app:/game.swf");
        movie->setTagHost(host.get());
        host->setRootMovie(movie);
        movie->setRunsScript3(true);
        movie->receiveBytes(bytes.data(), int32_t(bytes.size()), true);
        coreplayer::UrlResolution url;
        player->resolveUrlPlain("app:/game.swf", url);
        movie->setSecurityContext(player->securityContexts().contextForMovie(
            url, movie->swfVersion(), true, coreplayer::SecurityContextTable::kLocalWithFile, false));
        const coreplayer::RaisedError error = raised([&] { movie->runToFrame(0); });
        ASSERT_FALSE(error.raised) << error.text;
    }

    // The class of the qualified name ("com.glidekit::BasicTween"), looked up
    // as the game's compiled code names it: in the package's public namespace
    // marked with the version the block was loaded at. (The player's lookup by
    // string leaves packages that carry no API version unmarked, so it misses
    // the names of a movie's block.) A failed lookup fails the test and
    // answers undefined.
    razuvez::Atom definition(const char* qualifiedName)
    {
        razuvez::Atom found = razuvez::undefinedAtom;
        const coreplayer::RaisedError error = raised([&] {
            coreplayer::MovieScriptEnv* env = core->movieScriptEnv(&movie->scriptSide());
            const std::string name = qualifiedName;
            const size_t split = name.rfind("::");
            razuvez::String* uri = core->internCString(split == std::string::npos ? "" : name.substr(0, split).c_str());
            razuvez::String* local =
                core->internCString(split == std::string::npos ? name.c_str() : name.substr(split + 2).c_str());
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
        EXPECT_FALSE(error.raised) << qualifiedName << ": " << error.text;
        return found;
    }

    razuvez::Atom number(double value) { return core->atomFromDouble(value); }
    razuvez::Atom string(const char* value) { return core->internCString(value)->toAtom(); }

    // A static function of the class called with the arguments; the text of
    // its answer or of the error it raised.
    std::string callStatic(const char* qualifiedName, const char* function,
                           std::initializer_list<razuvez::Atom> arguments)
    {
        const coreplayer::api::MessageTexts texts(core);
        return outcome([&] { return call(definition(qualifiedName), function, arguments); });
    }

    const razuvez::CompiledAbcRecord* record = nullptr;
    std::unique_ptr<coreplayer::ScriptCoreTagHost> host;
    coreplayer::ScriptPlayer* movie = nullptr;
};

} // namespace vyr::game::test
