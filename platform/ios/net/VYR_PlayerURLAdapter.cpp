/*
 * Runs one web transfer and turns its callbacks into numbered messages. The head, the body blocks
 * and the end all go through post, which picks the synchronous channel when there is one and the
 * player's task list otherwise. Without a channel, onData and taken share a byte count under
 * m_flowLock that pauses and resumes the transfer. The request body is kept here so that it can be
 * sent again from its start.
 */
#include "platform/ios/net/VYR_PlayerURLAdapter.h"

#include <openssl/x509_vfy.h>

#include <algorithm>
#include <cstring>

#include "platform/ios/net/SynchronousChannel.h"
#include "platform/ios/net/URLStreamProviderMessage.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerAsyncTaskList.h"

namespace vyr {

namespace {

// These values match the error codes of Foundation's NSURLErrorDomain.
constexpr int32_t kUnknownError = -1;
constexpr int32_t kTimedOut = -1001;
constexpr int32_t kUnsupportedUrl = -1002;
constexpr int32_t kHostNotFound = -1003;
constexpr int32_t kCannotConnect = -1004;
constexpr int32_t kConnectionLost = -1005;
constexpr int32_t kSecureConnectionFailed = -1200;
constexpr int32_t kCertificateExpired = -1201;
constexpr int32_t kCertificateUntrusted = -1202;
constexpr int32_t kCertificateUnknownRoot = -1203;
constexpr int32_t kCertificateNotYetValid = -1204;

int32_t certificateFailureCode(long verdict)
{
    switch (verdict) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return kCertificateExpired;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return kCertificateNotYetValid;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return kCertificateUnknownRoot;
    default:
        // Takes every other verdict, such as a lone self-signed certificate, or X509_V_OK when the
        // check failed for another reason than the chain, such as the host name.
        return kCertificateUntrusted;
    }
}

} // namespace

VYR_PlayerURLAdapter::VYR_PlayerURLAdapter(coreplayer::CorePlayer* player, uint64_t taskId, uint32_t number,
                                           const host::HttpTransferRequest& request, std::vector<uint8_t> body,
                                           std::shared_ptr<SynchronousChannel> channel)
    : m_tasks(player->globals()->asyncTasks()), m_player(player), m_taskId(taskId), m_number(number),
      m_body(std::move(body)), m_channel(std::move(channel)), m_transfer(*this, request)
{
    // Paired with the release in the destructor, so the hold on the task list lasts as long as the
    // adapter that posts to it.
    m_tasks.holdForPoster();
}

VYR_PlayerURLAdapter::~VYR_PlayerURLAdapter()
{
    m_tasks.releaseForPoster();
}

int32_t VYR_PlayerURLAdapter::failureCode(CURLcode result, long certificateVerdict)
{
    switch (result) {
    case CURLE_PEER_FAILED_VERIFICATION:
        // libcurl has one result for all failed peer checks; the certificate verdict tells them
        // apart, so an expired certificate gives -1201 and not a general code.
        return certificateFailureCode(certificateVerdict);
    case CURLE_SSL_CONNECT_ERROR:
        return kSecureConnectionFailed;
    case CURLE_OPERATION_TIMEDOUT:
    // A transfer aborted by a callback is reported with the same code as a time-out, -1001.
    case CURLE_ABORTED_BY_CALLBACK:
        return kTimedOut;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return kUnsupportedUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
        return kHostNotFound;
    case CURLE_COULDNT_CONNECT:
        return kCannotConnect;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return kConnectionLost;
    default:
        return kUnknownError;
    }
}

size_t VYR_PlayerURLAdapter::readBody(char* into, size_t capacity)
{
    // Never more than what is left: a body of 10 bytes read with a capacity of 4 gives 4, 4, 2 and
    // then 0, which marks its end.
    const size_t count = std::min(capacity, m_body.size() - m_bodyRead);
    std::memcpy(into, m_body.data() + m_bodyRead, count);
    m_bodyRead += count;
    return count;
}

bool VYR_PlayerURLAdapter::rewindBody()
{
    // m_body is never consumed, only the position moves, so going back to 0 is enough to send the
    // whole body again.
    m_bodyRead = 0;
    return true;
}

void VYR_PlayerURLAdapter::onResponseHead(int32_t status, const std::string& fieldLines)
{
    auto* message = new URLStreamProviderMessage(URLStreamProviderMessage::kResponse, m_number);
    message->code = status;
    message->bytes = fieldLines;
    post(message);
}

// A held transfer gets the same bytes again once it goes on. A synchronous
// caller takes every message as it comes, so it is never held.
bool VYR_PlayerURLAdapter::onData(const char* bytes, size_t length)
{
    if (!m_channel) {
        const std::lock_guard<std::mutex> hold(m_flowLock);
        // The bound is compared before the new block is added, so the count may pass it by up to
        // one block. A refused block is not counted, since it will be offered again.
        if (m_queuedBytes >= kHoldAtBytes) {
            m_held = true;
            return false;
        }
        // Added before the post, so that taken cannot subtract a block that has not been counted
        // yet.
        m_queuedBytes += length;
    }
    auto* message = new URLStreamProviderMessage(URLStreamProviderMessage::kData, m_number);
    message->bytes.assign(bytes, length);
    post(message);
    return true;
}

void VYR_PlayerURLAdapter::taken(size_t bytes)
{
    bool resume = false;
    {
        const std::lock_guard<std::mutex> hold(m_flowLock);
        m_queuedBytes -= std::min(bytes, m_queuedBytes);
        // Only a held transfer is resumed, and only once the count is down to kResumeAtBytes.
        // Clearing m_held under the lock lets a single call of taken do the resuming.
        resume = m_held && m_queuedBytes <= kResumeAtBytes;
        if (resume)
            m_held = false;
    }
    // Called after m_flowLock is released, because onData takes the same lock and it is not
    // recursive.
    if (resume)
        m_transfer.resume();
}

void VYR_PlayerURLAdapter::onEnd(bool failed)
{
    if (failed) {
        auto* message = new URLStreamProviderMessage(URLStreamProviderMessage::kFailure, m_number);
        message->code = failureCode(m_transfer.result(), m_transfer.certificateVerifyResult());
        post(message);
    } else {
        post(new URLStreamProviderMessage(URLStreamProviderMessage::kFinish, m_number));
    }
    // Must follow the post of the last message: stopped earlier, the channel could look empty and
    // finished, and the caller would leave without the finish or failure.
    if (m_channel)
        m_channel->stop();
}

// The list's lock keeps the player while the task lives; a provider that
// went has no task, and its messages go nowhere.
void VYR_PlayerURLAdapter::post(URLStreamProviderMessage* message)
{
    if (m_channel) {
        message->taskId = m_taskId;
        m_channel->post(message);
        return;
    }
    // When the list refuses the message it still belongs to the adapter, which has to discard it.
    if (!m_tasks.postIfAlive(message, m_player, m_taskId))
        message->discard();
}

} // namespace vyr
