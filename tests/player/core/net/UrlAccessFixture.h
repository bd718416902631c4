/*
 * Runs access checks on a CorePlayer subclass and keeps what comes out of them, so that a test
 * acts first and compares afterwards. makePlayer() supplies the player and SetUp() attaches the
 * console to it, while a test that needs policy files attaches them itself. A check from
 * streamCheck() may be answered through recordAnswer(), or wait in the policy files' or the
 * prompt's list until the test completes it. The answers are static and outlive a single test, so
 * TearDown() empties them after releasing the held checks.
 */
#pragma once

// A main player whose security contexts a test makes by sandbox type, with
// a debugger console, policy files and a permission prompt that record
// what reaches them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/core/net/DebuggerConsole.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/PolicyFileChecks.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"

namespace coreplayer {

class RecordingConsole : public DebuggerConsole {
public:
    void consoleMessage(int32_t id, const char* text, const char* firstUrl, const char* secondUrl) override
    {
        std::string line = std::to_string(id);
        // Null parts are skipped, so id 2 without texts becomes "2", and id 3 with only its URLs
        // becomes "3 first second".
        for (const char* part : {text, firstUrl, secondUrl}) {
            if (part)
                line += std::string(" ") + part;
        }
        lines.push_back(line);
    }
    // Puts all messages on one line for comparison with a table entry: "2" and "3 a b" give "2 | 3
    // a b".
    std::string joined() const
    {
        std::string out;
        for (const std::string& line : lines)
            out += (out.empty() ? "" : " | ") + line;
        return out;
    }
    std::vector<std::string> lines;
};

// Keeps every check it is handed until the test answers it.
class RecordingPolicyFiles : public PolicyFileChecks {
public:
    // Checks never answered go before the collector: they are its roots.
    void releaseAll()
    {
        // Gives back the one reference that came with each held check. Emptying the list
        // afterwards makes a second call harmless.
        for (PolicyCheckRequest* request : held)
            request->release();
        held.clear();
    }
    void checkPolicyAccess(PolicyCheckRequest& request) override
    {
        // No retain() here: the list takes over the reference the check arrives with, which is why
        // releaseAll() releases it once.
        held.push_back(&request);
        targets.push_back(request.targetUrl().text());
    }
    void loadPolicyFile(const char* url, SecurityContext*) override { policyFiles.push_back(url); }

    std::vector<PolicyCheckRequest*> held;
    std::vector<std::string> targets;
    std::vector<std::string> policyFiles;
};

class AccessRulesPlayer : public CorePlayer {
public:
    using CorePlayer::CorePlayer;
    void offerLocalSecurityDialog(const char* contentUrl, const char* otherText, bool otherIsLocal, int32_t, int32_t) override
    {
        notices.push_back(std::string(contentUrl) + " | " + otherText + (otherIsLocal ? " | local" : " | remote"));
    }
    bool askUserPermission(SecurityDomainRecord*, PolicyCheckRequest* request) override
    {
        // False tells the caller that nobody can be asked, and the check is then refused. True
        // leaves the check waiting in the list.
        if (!hasPrompt)
            return false;
        prompted.push_back(request);
        return true;
    }
    std::vector<std::string> notices;
    bool hasPrompt = false;
    std::vector<PolicyCheckRequest*> prompted;
};

class UrlAccessFixture : public PlayerFixture {
protected:
    // Keeps a second pointer with the derived type, through which tests reach the notices and the
    // prompt.
    CorePlayer* makePlayer() override { return rulesPlayer = new AccessRulesPlayer(globals.get(), gc, nullptr); }

    void SetUp() override
    {
        PlayerFixture::SetUp();
        player->seams().debuggerConsole = &console;
    }

    SecurityContext* contextOf(int32_t sandbox, const char* url, int32_t swfVersion = 10)
    {
        return player->securityContexts().createContext(UrlResolution::fromString(url, nullptr), sandbox, swfVersion, true, false);
    }

    // Records the answers the completions got.
    static void recordAnswer(PolicyCheckRequest& request, bool allowed)
    {
        answers.push_back(std::string(allowed ? "allowed " : "refused ") + request.targetUrl().text());
    }

    // The target goes in twice, as does the content's side: once as the given source and once as
    // the context's root URL. Whoever gets the check has to see it completed or released.
    PolicyCheckRequest* streamCheck(const SecurityContext* context, const char* source, const char* target, int32_t mode)
    {
        return PolicyCheckRequest::create(player, context, &UrlAccessFixture::recordAnswer, source, target,
            context->rootUrlRecord().url().text(), target, PolicyCheckRequest::flags(mode, false, false));
    }

    void TearDown() override
    {
        // Has to come before the base tear-down, while the player and its collector still exist.
        policyFiles.releaseAll();
        answers.clear();
        PlayerFixture::TearDown();
    }

    // Static because recordAnswer() is passed as a plain function and has no fixture object to
    // write to.
    static inline std::vector<std::string> answers;
    AccessRulesPlayer* rulesPlayer = nullptr;
    RecordingConsole console;
    RecordingPolicyFiles policyFiles;
};

} // namespace coreplayer
