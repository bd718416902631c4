/*
 * Answers the network library's question whether a URL may be loaded, at once where the player's
 * state settles it, otherwise through a policy check. authorize only queues the check; poll later
 * moves it to the waiting list and hands it to the player, and completeCheck passes the decision
 * on. A CheckLink payload ties each check to its context and authorisation until it is decided,
 * cancelled or destroyed. m_queued owns a reference to its checks, m_waiting does not. poll also
 * passes finished policy responses to the player's sink.
 */
#include "player/core/net/NetContext.h"

#include <algorithm>
#include <limits>

#include "player/core/net/NetAuthorization.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/net/HttpHeaders.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/LoadSinks.h"

namespace coreplayer {

// What ties a check to the context and the authorisation it decides. A
// check whose caller departed, or whose context went, is detached: it
// still runs to its end but tells nobody.
class NetContext::CheckLink : public PolicyCheckRequest::Payload {
public:
    // Takes a reference of its own, given back once: by dropAuthorization, or by completeCheck,
    // which first takes the pointer out of the link.
    CheckLink(NetContext& context, PolicyCheckRequest& request, NetAuthorization& authorization)
        : context(&context), request(request), authorization(&authorization)
    {
        authorization.retain();
    }
    ~CheckLink() override
    {
        // A check destroyed undecided must leave the lists, or they would keep a dangling pointer.
        if (context)
            context->forget(request);
        dropAuthorization();
    }
    void dropAuthorization()
    {
        if (authorization)
            authorization->release();
        authorization = nullptr;
    }

    // Cleared together with the authorization, so a link that still has its context also has an
    // authorisation to tell.
    NetContext* context;
    PolicyCheckRequest& request;
    NetAuthorization* authorization;
};

NetContext::NetContext(CorePlayer& player, NetworkHandlerList& handlers) : m_player(player), m_handlers(handlers)
{
    m_handlers.add(this);
}

NetContext::~NetContext()
{
    // First, so that no other thread's poll is still running in it.
    m_handlers.remove(this);
    while (!m_responses.empty())
        m_responses.pop_back();
    // Waiting checks belong to whoever decides them; queued ones are ours.
    const std::vector<PolicyCheckRequest*> waiting = std::move(m_waiting);
    // The list was moved out first, so nothing the releases set off can change the vector being
    // walked.
    for (PolicyCheckRequest* check : waiting)
        detach(*check);
    const std::vector<PolicyCheckRequest*> queued = std::move(m_queued);
    for (PolicyCheckRequest* check : queued) {
        // Detached before the release, so that a link destroyed with its check no longer calls
        // back into this context.
        detach(*check);
        check->release();
    }
}

// Immediate results go through answer, those of a check through decide. The order of the tests
// counts: a stopping player refuses even trusted content, and trusted content needs no owner or
// security context.
void NetContext::authorize(const char* url, NetAuthorization& authorization)
{
    if (m_player.stopping())
        return authorization.answer(false);
    if (m_player.globals()->contentTrusted)
        return authorization.answer(true);
    SecurityContext* context = m_owner ? m_owner->securityContext() : nullptr;
    if (!context)
        return authorization.answer(false);
    const int32_t mode = context->usesExactDomain() ? PolicyCheckRequest::kModeExactDomains
                                                    : PolicyCheckRequest::kModeSecureSuperdomains;
    PolicyCheckRequest* check = PolicyCheckRequest::create(&m_player, context, &NetContext::completeCheck,
        context->url().url().text(), url, context->rootUrlRecord().url().text(), url,
        PolicyCheckRequest::flags(mode, false, false));
    // The payload has to be in place before the check is queued, because cancelFor and
    // completeCheck find the authorisation through it.
    check->setPayload(new CheckLink(*this, *check, authorization));
    m_queued.push_back(check);
}

// Gives null for a detached check, so cancelFor can't match one.
NetAuthorization* NetContext::authorizationOf(PolicyCheckRequest& request)
{
    auto* link = static_cast<CheckLink*>(request.payload());
    return link && link->context ? link->authorization : nullptr;
}

// Ends at most one check from each list. A waiting check is only detached, since its reference
// went along when it was handed over; a queued one is still owned here and must be released as
// well.
void NetContext::cancelFor(NetAuthorization& authorization)
{
    auto belongs = [&authorization](PolicyCheckRequest* check) { return authorizationOf(*check) == &authorization; };
    auto waiting = std::find_if(m_waiting.begin(), m_waiting.end(), belongs);
    if (waiting != m_waiting.end()) {
        PolicyCheckRequest* check = *waiting;
        m_waiting.erase(waiting);
        detach(*check);
    }
    auto queued = std::find_if(m_queued.begin(), m_queued.end(), belongs);
    if (queued != m_queued.end()) {
        PolicyCheckRequest* check = *queued;
        m_queued.erase(queued);
        detach(*check);
        check->release();
    }
}

NetPolicyResponse& NetContext::addPolicyResponse(std::unique_ptr<NetPolicyResponse> response)
{
    m_responses.push_back(std::move(response));
    return *m_responses.back();
}

// One call hands over all queued checks but at most one finished response; further ones wait for
// later polls.
bool NetContext::poll()
{
    handOverQueued();
    handOverFinishedResponse();
    return false;
}

// The newest first. A check is listed as waiting before it is handed
// over, so that one decided at once leaves the list with its decision.
void NetContext::handOverQueued()
{
    // The list is tested afresh on each turn, so a check queued while another is handed over still
    // goes out in the same poll.
    while (!m_queued.empty()) {
        PolicyCheckRequest* check = m_queued.back();
        m_queued.pop_back();
        m_waiting.push_back(check);
        m_player.authorizeStreamRequest(check);
    }
}

void NetContext::handOverFinishedResponse()
{
    auto finished = std::find_if(m_responses.begin(), m_responses.end(),
                                 [](const std::unique_ptr<NetPolicyResponse>& response) { return response->finished; });
    if (finished == m_responses.end())
        return;
    // Taken out of the list before the sink runs, so the response stays valid even if the call
    // changes m_responses.
    const std::unique_ptr<NetPolicyResponse> response = std::move(*finished);
    m_responses.erase(finished);
    handOverPolicyResponse(*response);
}

void NetContext::handOverPolicyResponse(const NetPolicyResponse& response)
{
    PolicyResponseSink* manager = m_player.seams().policyResponseSink;
    // The sink takes the length as int32_t, so larger data is dropped rather than cut short; empty
    // data is dropped too.
    if (!manager || response.data.empty() || response.data.size() > size_t(std::numeric_limits<int32_t>::max()))
        return;
    std::optional<HttpHeaders> headers;
    // Only the content type is known, so it is wrapped as a one-line header block for the parser.
    // Without one the sink gets null headers.
    if (response.contentType)
        headers.emplace(("Content-Type: " + *response.contentType + "\r\n\r\n").c_str(), HttpHeaders::kHeaderLines);
    manager->checkPolicyResponseHeaders(response.url.c_str(), response.secondUrl.c_str(), response.ok(),
        response.data.c_str(), int32_t(response.data.size()), headers ? &*headers : nullptr);
}

// Unties the link before calling decide, so the link's destructor neither releases the
// authorisation again nor touches a context that decide may have ended. The link's reference, now
// held here, keeps the authorisation alive through the call and is released last.
void NetContext::completeCheck(PolicyCheckRequest& request, bool allowed)
{
    auto* link = static_cast<CheckLink*>(request.payload());
    if (!link || !link->context)
        return;
    NetAuthorization* authorization = link->authorization;
    link->authorization = nullptr;
    link->context->forget(request);
    link->context = nullptr;
    authorization->decide(allowed);
    authorization->release();
}

void NetContext::detach(PolicyCheckRequest& request)
{
    auto* link = static_cast<CheckLink*>(request.payload());
    if (!link)
        return;
    link->context = nullptr;
    link->dropAuthorization();
}

// Only unlists: no reference is released, and a request in neither list is no error.
void NetContext::forget(PolicyCheckRequest& request)
{
    std::erase(m_waiting, &request);
    std::erase(m_queued, &request);
}

} // namespace coreplayer
