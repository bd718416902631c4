#pragma once

// The player's network context: the player thread's side of the network
// library. It decides the library's URL authorisations through the
// player's policy checks, drops those of a departing caller, and hands the
// policy files the library fetched to the player's policy-file manager.
// The work is done by its poll, which the player's network handler list
// runs once a tick.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/core/net/NetworkHandlerList.h"

namespace coreplayer {

class CorePlayer;
class NetAuthorization;
class PolicyCheckRequest;
class SecurityContext;

// Whose sandbox the network library's requests are decided in.
class NetSecurityOwner {
public:
    virtual ~NetSecurityOwner() = default;
    virtual SecurityContext* securityContext() = 0;
};

// A policy file the network library fetched over HTTP.
struct NetPolicyResponse {
    std::string url;
    std::string secondUrl;
    std::string data;
    std::optional<std::string> contentType;
    int32_t status = 0;
    bool transportSucceeded = false;
    bool finished = false;

    bool ok() const { return transportSucceeded && status >= 200 && status <= 399; }
};

class NetContext : public NetworkHandler {
public:
    // Polled through the handler list from construction to destruction.
    NetContext(CorePlayer& player, NetworkHandlerList& handlers);
    ~NetContext() override;
    NetContext(const NetContext&) = delete;
    NetContext& operator=(const NetContext&) = delete;

    // Answers at once when it can (a stopping player, trusted content, no
    // owner); otherwise queues a policy check whose decision the
    // authorisation hears later.
    void authorize(const char* url, NetAuthorization& authorization);
    // The caller departs: its first waiting and first queued checks no
    // longer reach it.
    void cancelFor(NetAuthorization& authorization);
    void setSecurityOwner(NetSecurityOwner* owner) { m_owner = owner; }
    // The library's fetched policy files; each is handed over once finished.
    NetPolicyResponse& addPolicyResponse(std::unique_ptr<NetPolicyResponse> response);

    // Hands queued checks to the player and one finished policy file to the
    // manager. Never asks for a frame.
    bool poll() override;
    void notifyFirst() override {}
    void notifySecond() override {}

private:
    class CheckLink;

    static void completeCheck(PolicyCheckRequest& request, bool allowed);
    void handOverQueued();
    void handOverFinishedResponse();
    void handOverPolicyResponse(const NetPolicyResponse& response);
    static void detach(PolicyCheckRequest& request);
    static NetAuthorization* authorizationOf(PolicyCheckRequest& request);
    void forget(PolicyCheckRequest& request);

    CorePlayer& m_player;
    NetworkHandlerList& m_handlers;
    NetSecurityOwner* m_owner = nullptr;
    std::vector<std::unique_ptr<NetPolicyResponse>> m_responses;
    std::vector<PolicyCheckRequest*> m_waiting;
    std::vector<PolicyCheckRequest*> m_queued;
};

} // namespace coreplayer
