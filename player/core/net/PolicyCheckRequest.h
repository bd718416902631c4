#pragma once

// One asynchronous question of access to a stream's target: which content
// asks (its context and URL), for which target, how domains compare, and
// what runs with the answer. Counted; it holds its context for the
// collector while it waits, as a root over its own allocation.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "player/core/util/ZephylString.h"
#include "vm/gc/GCRoot.h"

namespace coreplayer {

class CorePlayer;
class SecurityContext;

class PolicyCheckRequest : public TVgc::GCRoot {
public:
    // Runs once on the player thread, before the check lets its reference go.
    using Completion = void (*)(PolicyCheckRequest& request, bool allowed);

    // How requester and target compare: superdomains, or exact domains; a
    // mode other than 0 keeps https targets from http content.
    enum Mode : int32_t { kModeSuperdomains = 0, kModeExactDomains = 1, kModeSecureSuperdomains = 2 };
    // The synchronous check's result slot.
    enum ProbeResult : int32_t { kProbeUnanswered = 0, kProbeAllowed = 1, kProbePending = 3, kProbeRefused = 4 };

    // What the caller attaches: deleted when the request goes.
    class Payload {
    public:
        virtual ~Payload() = default;
    };

    // The flags word: the mode, then the data and the headers needs.
    static uint64_t flags(int32_t mode, bool dataNeed, bool headersNeed)
    {
        return static_cast<uint32_t>(mode) | (dataNeed ? 1ull << 32 : 0) | (headersNeed ? 1ull << 40 : 0);
    }

    // Requester and target are kept without their scheme's default port;
    // the root and display texts as given (null as empty). One reference.
    static PolicyCheckRequest* create(CorePlayer* player, const SecurityContext* context, Completion completion,
        const char* requesterUrl, const char* targetUrl, const char* rootUrl, const char* displayUrl, uint64_t flags);

    void retain() { ++m_references; }
    virtual void release();
    // Exactly once: the refusal traced, the completion run (neither for a
    // stopping player), then the check's reference let go.
    void complete(bool allowed);
    bool completed() const { return m_completed; }

    CorePlayer* player() const { return m_player; }
    const SecurityContext* context() const { return m_context; }
    const ZephylString& requesterUrl() const { return m_requesterUrl; }
    const ZephylString& targetUrl() const { return m_targetUrl; }
    void setTargetUrl(const ZephylString& url) { m_targetUrl = url; }
    const ZephylString& rootUrl() const { return m_rootUrl; }
    const ZephylString& displayUrl() const { return m_displayUrl; }
    int32_t mode() const { return m_mode; }
    bool comparesExactDomains() const { return m_mode == kModeExactDomains; }
    bool needsData() const { return m_dataNeed; }
    bool needsHeaders() const { return m_headersNeed; }
    // Armed by a check that may ask the user when no policy file decides.
    bool permissionArmed() const { return m_permissionArmed; }
    void armPermission() { m_permissionArmed = true; }
    // The caller's number for the check (a stream's id).
    int32_t id() const { return m_id; }
    void setId(int32_t id) { m_id = id; }
    // A quiet check reports no refusal of its own.
    bool quiet() const { return m_quiet; }
    void setQuiet(bool quiet) { m_quiet = quiet; }
    // The names of the request's own headers, which the target's policy
    // must allow by name; empty when it carries none.
    const std::vector<std::string>& headerNames() const { return m_headerNames; }
    void setHeaderNames(std::vector<std::string> names) { m_headerNames = std::move(names); }
    Payload* payload() const { return m_payload; }
    void setPayload(Payload* payload);

    // The synchronous form: while probing, the answer lands in the slot
    // instead of a completion.
    void beginProbe() { m_probing = true; }
    void endProbe() { m_probing = false; }
    bool probing() const { return m_probing; }
    int32_t probeResult() const { return m_probeResult; }
    void setProbeResult(int32_t result) { m_probeResult = result; }

protected:
    PolicyCheckRequest(CorePlayer* player, const SecurityContext* context, Completion completion, uint64_t flags);
    ~PolicyCheckRequest() override;

private:
    CorePlayer* m_player;
    const SecurityContext* m_context;
    Completion m_completion;
    ZephylString m_requesterUrl;
    ZephylString m_targetUrl;
    ZephylString m_rootUrl;
    ZephylString m_displayUrl;
    std::vector<std::string> m_headerNames;
    Payload* m_payload = nullptr;
    int32_t m_references = 1;
    int32_t m_mode;
    int32_t m_id = 0;
    int32_t m_probeResult = kProbeUnanswered;
    bool m_dataNeed;
    bool m_headersNeed;
    bool m_permissionArmed = false;
    bool m_quiet = false;
    bool m_probing = false;
    bool m_completed = false;
};

} // namespace coreplayer
