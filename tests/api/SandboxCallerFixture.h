/*
 * Runs script API calls under a chosen security context and gives their results back as text.
 * sandbox creates a context, asCallerIn wraps it in a short-lived movie and code context, and the
 * body runs while that code context is in scope. callAs, getAs, setAs and constructAs all go
 * through asCallerIn, so a raised error reaches a test as text too. The player is a subclass whose
 * host page and platform answers a test can change through plain fields.
 */
#pragma once

// API calls made as the code of a movie of a chosen sandbox, on a player
// whose host page a test names.

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

#include "api/ApiIndices.h"
#include "player/core/player/PlayerMovie.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/MessageTexts.h"

namespace coreplayer::api {

// The overrides read the two public fields at each call, so a test may change them after the
// player has been made.
class HostPagePlayer : public CorePlayer {
public:
    using CorePlayer::CorePlayer;
    const char* hostPageUrl() override { return pageUrl; }
    // A phone's player answers no to the desktop's features.
    bool supportsAutoExit() override { return desktop; }
    bool supportsStartAtLogin() override { return desktop; }
    bool supportsDefaultApplication() override { return desktop; }
    bool supportsWindows() override { return desktop; }

    const char* pageUrl = nullptr;
    bool desktop = true;
};

// Carries a security context and little else. It does not own the context, and release does
// nothing because asCallerIn keeps the movie on the stack.
class CallerMovie : public PlayerMovie {
public:
    explicit CallerMovie(SecurityContext* context) : m_context(context) {}
    bool isLoaded() const override { return true; }
    void unload() override {}
    const char* url() const override { return nullptr; }
    SecurityContext* securityContext() const override { return m_context; }
    void release() override {}

private:
    SecurityContext* m_context;
};

class SandboxCallerFixture : public ApiCallFixture {
protected:
    // The pointer is also kept under its own type, so that tests can reach pageUrl and desktop.
    CorePlayer* makePlayer() override { return hostPlayer = new HostPagePlayer(globals.get(), gc, nullptr); }

    void SetUp() override
    {
        ApiCallFixture::SetUp();
        // Needs the core, which the base SetUp provides; TearDown drops the texts before the base
        // is torn down for the same reason.
        texts.emplace(core);
    }

    void TearDown() override
    {
        texts.reset();
        player->setMainDisplayList(nullptr);
        ApiCallFixture::TearDown();
    }

    SecurityContext* sandbox(const char* url, int32_t sandboxType, int32_t swfVersion = 10)
    {
        return hold(player->securityContexts().createContext(UrlResolution::fromString(url, nullptr), sandboxType,
                                                             swfVersion, true, false));
    }

    // The body run as the code of a movie of the context; its answer as
    // text, or its error's.
    std::string asCallerIn(SecurityContext* context, const std::function<razuvez::Atom()>& body)
    {
        // The code context points at this local movie, so a body must not keep the context for use
        // after the call.
        CallerMovie caller(context);
        PlayerCodeContext* code = PlayerCodeContext::create(gc, core->apiDomainEnv(), 29,
                                                            PlayerCompatibilityFlags::create(gc, 29), &caller);
        // The scope is opened inside the body given to outcome, so it covers the call and not the
        // work around it.
        return outcome([&] {
            CodeContextScope scope(core, code);
            return body();
        });
    }

    razuvez::Atom apiClassAtom(uint32_t classId) { return toplevel->apiClass(classId)->toAtom(); }

    // The receiver's method called as the caller's code.
    std::string callAs(SecurityContext* caller, razuvez::Atom receiver, const char* name, std::initializer_list<razuvez::Atom> arguments)
    {
        return asCallerIn(caller, [&] { return call(receiver, name, arguments); });
    }

    std::string getAs(SecurityContext* caller, razuvez::Atom receiver, const char* name)
    {
        return asCallerIn(caller, [&] { return get(receiver, name); });
    }

    std::string setAs(SecurityContext* caller, razuvez::Atom receiver, const char* name, razuvez::Atom value)
    {
        // A setter has no answer of its own, so success reads as the text of undefined and
        // anything else is the error.
        return asCallerIn(caller, [&] {
            toplevel->setPublicProperty(receiver, core->internCString(name), value);
            return razuvez::undefinedAtom;
        });
    }

    // A new object of the API class, made as the caller's code; null when it raised.
    razuvez::Atom constructAs(SecurityContext* caller, uint32_t classId, std::initializer_list<razuvez::Atom> arguments,
                     std::string* error = nullptr)
    {
        // Slot 0 holds the class, which leaves room for at most four arguments.
        razuvez::Atom argv[5] = {apiClassAtom(classId)};
        int32_t argc = 0;
        // Two arguments land in slots 1 and 2 and leave argc at 2, the count without the class.
        for (razuvez::Atom argument : arguments)
            argv[++argc] = argument;
        // Stays null if construct raises, and the return below then passes it on without holding
        // it.
        razuvez::Atom made = razuvez::nullObjectAtom;
        const std::string answer = asCallerIn(caller, [&] {
            made = razuvez::atomObject(argv[0])->construct(argc, argv);
            return razuvez::undefinedAtom;
        });
        if (error)
            *error = answer;
        return razuvez::isObjectAtom(made) ? hold(razuvez::atomObject(made))->toAtom() : made;
    }

    razuvez::Atom str(const char* value) { return core->internLatin1(value)->toAtom(); }

    HostPagePlayer* hostPlayer = nullptr;
    std::optional<MessageTexts> texts;
};

// The fixture's calls made on a worker's player: a primordial player
// stands behind it as its root.
template <typename Fixture>
class OnWorkerPlayer : public Fixture {
protected:
    CorePlayer* makePlayer() override
    {
        // The primordial player must exist first, as the worker's player takes it as its root.
        primordial = this->globals->createPlatformPlayer(this->gc);
        return this->hostPlayer = new HostPagePlayer(this->globals.get(), this->gc, primordial);
    }
    void TearDown() override
    {
        delete primordial;
        Fixture::TearDown();
    }

    CorePlayer* primordial = nullptr;
};

} // namespace coreplayer::api
