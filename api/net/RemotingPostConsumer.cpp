#include "api/net/RemotingPostConsumer.h"

#include "api/net/StreamPolicyCheck.h"
#include "player/core/player/CorePlayer.h"
#include "player/net/loader/LoaderHost.h"
#include "player/net/loader/UrlStreamSecurity.h"
#include "player/net/remoting/RemotingConnection.h"
#include "player/net/security/SecurityContext.h"

namespace coreplayer::api {

RemotingPostConsumer::RemotingPostConsumer(LoaderHost& host, std::weak_ptr<RemotingConnection> gateway,
                                           SecurityContext* context)
    : NetworkLoader(host), m_gateway(std::move(gateway)), m_context(context)
{
}

bool RemotingPostConsumer::Poster::post(std::weak_ptr<RemotingConnection> gateway, SecurityContext* context,
                                        std::vector<uint8_t> packet)
{
    LoaderHost* host = m_player.loading().loaderHost;
    std::shared_ptr<RemotingConnection> live = gateway.lock();
    if (!host || !live || packet.size() > size_t(INT32_MAX))
        return false;
    auto* consumer = new RemotingPostConsumer(*host, gateway, context);
    URLStreamRequest request;
    m_player.resolveUrl(live->url().c_str(), context, request.url);
    request.body = packet.data();
    request.bodyLength = int32_t(packet.size());
    request.method = "POST";
    request.kindFlags = URLStreamRequest::kAmfBody;
    request.swfVersion = context ? context->swfVersion() : m_player.currentSwfVersion();
    request.security = std::make_unique<UrlStreamSecurity>(&m_player, context, UrlStreamSecurity::kDataLoad);
    consumer->openRequest(request, nullptr, nullptr, 0);
    m_player.urlStreams().appendStream(*consumer);
    return true;
}

CorePlayer* RemotingPostConsumer::streamPlayer() const
{
    return &host().player();
}

// The gateway's URL is asked for before anything goes.
void RemotingPostConsumer::start()
{
    std::shared_ptr<RemotingConnection> gateway = m_gateway.lock();
    if (!gateway) {
        finish(false, false);
        return;
    }
    StreamPolicyCheck::Question question;
    question.context = m_context;
    question.target = gateway->url().c_str();
    StreamPolicyCheck::ask(host().player(), *stream(), std::move(question), &RemotingPostConsumer::policyDone);
}

// Only a remoting POST's checks name this completion, and a stream keeps its client.
void RemotingPostConsumer::policyDone(PolicyCheckRequest& check, bool allowed)
{
    auto* consumer = static_cast<RemotingPostConsumer*>(StreamPolicyCheck::clientOf(check));
    if (!consumer || consumer->closedStream())
        return;
    if (!allowed)
        consumer->finish(false, true);
    else if (!consumer->stream()->start())
        consumer->finish(false, false);
}

bool RemotingPostConsumer::startStream()
{
    start();
    return true;
}

void RemotingPostConsumer::prohibited(const char*)
{
    finish(false, true);
}

void RemotingPostConsumer::receive(const uint8_t* bytes, int32_t length)
{
    if (!closedStream() && length > 0)
        m_reply.insert(m_reply.end(), bytes, bytes + length);
}

void RemotingPostConsumer::close()
{
    finish(stream() && stream()->isSuccessStatus(), false);
}

void RemotingPostConsumer::fail()
{
    finish(false, false);
}

void RemotingPostConsumer::finish(bool delivered, bool prohibited)
{
    if (std::shared_ptr<RemotingConnection> gateway = m_gateway.lock()) {
        m_gateway.reset();
        if (delivered)
            gateway->receiveReply(m_reply.data(), m_reply.size());
        else
            gateway->postFailed(prohibited);
    }
    if (!stream())
        return;
    stream()->setFinished(true);
    stream()->cancel();
}

} // namespace coreplayer::api
