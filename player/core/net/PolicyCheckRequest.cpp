/*
 * Builds a counted access question and delivers its answer at most once. Creation starts it with
 * one reference, which completion drops, so a caller that reads the request afterwards, for a
 * probe's result say, needs a reference of its own. An answer goes either to the probe slot or to
 * the completion, and to neither once the player is stopping.
 */
#include "player/core/net/PolicyCheckRequest.h"

#include "player/core/player/CorePlayer.h"
#include "player/net/UrlResolution.h"
#include "player/net/UrlText.h"

namespace coreplayer {

namespace {

ZephylString withoutDefaultPort(const char* url)
{
    ZephylString out;
    stripDefaultPort(UrlResolution::fromString(url ? url : "", nullptr), out);
    return out;
}

} // namespace

PolicyCheckRequest* PolicyCheckRequest::create(CorePlayer* player, const SecurityContext* context, Completion completion,
    const char* requesterUrl, const char* targetUrl, const char* rootUrl, const char* displayUrl, uint64_t flags)
{
    PolicyCheckRequest* request = new PolicyCheckRequest(player, context, completion, flags);
    request->m_requesterUrl = withoutDefaultPort(requesterUrl);
    request->m_targetUrl = withoutDefaultPort(targetUrl);
    request->m_rootUrl.assignCString(rootUrl ? rootUrl : "");
    request->m_displayUrl.assignCString(displayUrl ? displayUrl : "");
    return request;
}

// The flags word is unpacked as flags() packs it: 0x100000001 gives mode 1 with the data need set,
// and the headers need, read from bit 40 up, clear.
PolicyCheckRequest::PolicyCheckRequest(CorePlayer* player, const SecurityContext* context, Completion completion, uint64_t flags)
    : GCRoot(player->gc()), m_player(player), m_context(context), m_completion(completion),
      m_mode(static_cast<int32_t>(flags & 0xffffffff)), m_dataNeed((flags >> 32 & 0xff) != 0),
      m_headersNeed((flags >> 40 & 0xff) != 0)
{
}

PolicyCheckRequest::~PolicyCheckRequest() { delete m_payload; }

void PolicyCheckRequest::release()
{
    if (--m_references == 0)
        delete this;
}

void PolicyCheckRequest::setPayload(Payload* payload)
{
    delete m_payload;
    m_payload = payload;
}

void PolicyCheckRequest::complete(bool allowed)
{
    if (m_completed)
        return;
    // Set before the completion runs, so that a nested call to complete returns at once and cannot
    // drop the reference twice.
    m_completed = true;
    if (!m_player->stopping()) {
        if (!allowed && !m_quiet)
            m_player->reportDebuggerTrace(m_rootUrl.text(), m_targetUrl.text(), 0);
        if (m_probing)
            m_probeResult = allowed ? kProbeAllowed : kProbeRefused;
        else if (m_completion)
            m_completion(*this, allowed);
    }
    release();
}

} // namespace coreplayer
