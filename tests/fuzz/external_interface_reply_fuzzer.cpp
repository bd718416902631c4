// Container replies into ExternalInterface's decoder: a call whose
// container answers the input, with exceptions marshalled or not by the
// first byte, made as the code of a remote movie.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzedApiCore.h"
#include "api/ApiIndices.h"
#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/external/ExternalContainer.h"
#include "player/core/player/PlayerMovie.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/UrlResolution.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"

namespace {

// Turns the input after its first byte into the string that callOut returns, then has script call
// ExternalInterface.call with the name "f" so that the engine has to decode that string. The
// container is static and serves all runs, while the movie and the code context are made anew for
// each. A scope enters that code context before the call, so the call runs under the security
// context that the movie reports. That security context is made on the first run and reused
// through a static pointer.
class ReplyingContainer : public coreplayer::ExternalContainer {
public:
    std::optional<std::string> evaluate(std::string_view) override { return std::nullopt; }
    std::optional<std::string> callOut(std::string_view) override { return reply; }
    void announceCallback(std::string_view) override {}
    std::optional<std::string> objectID() override { return std::nullopt; }
    bool isActiveX() override { return false; }

    // Holds raw input bytes, so zero bytes and broken UTF-8 can occur. A one-byte input leaves it
    // empty, which callOut still returns as a present value, unlike the nullopt of evaluate.
    std::string reply;
};

class RemoteMovie : public coreplayer::PlayerMovie {
public:
    explicit RemoteMovie(coreplayer::SecurityContext* context) : m_context(context) {}
    bool isLoaded() const override { return true; }
    void unload() override {}
    const char* url() const override { return nullptr; }
    coreplayer::SecurityContext* securityContext() const override { return m_context; }
    // Nothing to free: the movie is a local of the run's lambda and only borrows its security
    // context.
    void release() override {}

private:
    coreplayer::SecurityContext* m_context;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static ReplyingContainer container;
    container.reply.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    coreplayer::FuzzedApiCore::run([&](coreplayer::FuzzedApiCore::Started& started) {
        razuvez::VmCore* core = started.core;
        coreplayer::PlayerToplevel* toplevel = started.toplevel;
        started.player->setExternalContainer(&container);
        // One remote sandbox for every input and the player's callback
        // table, made once and held for the process: not the input's leaks.
        static coreplayer::SecurityContext* context = nullptr;
        if (!context) {
#ifdef VYR_FUZZ_API_LEAK_CHECK
            __lsan_disable();
#endif
            context = started.player->securityContexts().createContext(
                coreplayer::UrlResolution::fromString("http://a.example/movie.swf", nullptr), 0, 10, true, false);
            // The collector does not scan static variables by itself; this root covers the
            // pointer's own storage and is never deleted, so the context stays reachable between
            // runs.
            new TVgc::GCRoot(started.gc, &context, sizeof context);
            started.player->externalInterfaceData();
            // Reading Capabilities builds the sandbox's older-engine global
            // on first use: it lives as long as the sandbox.
            coreplayer::LegacyGlobalObject::createGlobalObject(*started.player, context);
#ifdef VYR_FUZZ_API_LEAK_CHECK
            __lsan_enable();
#endif
        }
        RemoteMovie movie(context);
        // The code context is given the address of a local movie, so the movie is declared before
        // the scope, which is then left first.
        coreplayer::PlayerCodeContext* code = coreplayer::PlayerCodeContext::create(
            started.gc, started.core->apiDomainEnv(), 29, coreplayer::PlayerCompatibilityFlags::create(started.gc, 29),
            &movie);
        coreplayer::CodeContextScope scope(started.core, code);
        const razuvez::Atom interfaceClass =
            toplevel->apiClass(coreplayer::api::classes::zephyl_external_ExternalInterface)->toAtom();
        // Written on every run, so the previous input's setting does not carry over: a first byte
        // of 2 gives false, 3 gives true.
        toplevel->setPublicProperty(interfaceClass, core->internCString("marshallExceptions"),
                                    razuvez::booleanAtom(data[0] & 1));
        // Slot 0 is the receiver and is not counted, hence a count of 1 for two atoms.
        razuvez::Atom argv[2] = {interfaceClass, core->internCString("f")->toAtom()};
        razuvez::atomObject(toplevel->getPublicProperty(interfaceClass, core->internCString("call")))->call(1, argv);
    });
    return 0;
}
