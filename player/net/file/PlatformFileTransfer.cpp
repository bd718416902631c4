/*
 * Runs one upload at a time across two threads. The upload thread measures the file, builds
 * headers and framing and feeds the body in pieces to the HTTP client, while the player thread
 * calls poll until it answers false. Both share the HTTP request and a few atomic flags, and the
 * request is dropped at the end only after the upload thread has stopped. Two free functions
 * translate the final response into the ordered events for a script object or an older listener.
 */
#include "player/net/file/PlatformFileTransfer.h"

#include <strings.h>

#include <algorithm>

#include "player/net/PlatformHttpRequest.h"
#include "player/net/UrlResolution.h"
#include "player/net/file/UploadBodyWriter.h"
#include "player/storage/FileManager.h"

namespace coreplayer {

namespace {

constexpr int32_t kDefaultPort = 80;

// Status 0 means no answer yet and 100 is the interim Continue, so the upload waits on; -1 counts
// as final and ends as a failure.
bool isFinalStatus(int32_t status)
{
    return status != 0 && status != 100;
}

} // namespace

// finish marks a cancelled upload as failed too, so the cancelled test sits on the failure side
// and yields an empty list. A 404 without the flag gives kResponseStatus, kHttpStatus, kIOError; a
// status of 0 or -1 gives kIOError alone.
std::vector<UploadEvent> scriptUploadEvents(const UploadResponse& response, bool hearsResponseStatus)
{
    if (!response.failed) {
        std::vector<UploadEvent> events{UploadEvent::kResponseStatus, UploadEvent::kComplete};
        if (!response.text.empty())
            events.push_back(UploadEvent::kCompleteData);
        return events;
    }
    if (response.cancelled)
        return {};
    std::vector<UploadEvent> events;
    if (response.status > 0) {
        events = {UploadEvent::kResponseStatus, UploadEvent::kHttpStatus};
        if (hearsResponseStatus)
            events.push_back(UploadEvent::kCompleteData);
    }
    events.push_back(UploadEvent::kIOError);
    return events;
}

std::vector<OlderUploadCall> olderUploadCalls(const UploadResponse& response)
{
    if (!response.failed) {
        std::vector<OlderUploadCall> calls{{"onComplete", false}};
        if (!response.text.empty())
            calls.push_back({"onUploadCompleteData", true});
        return calls;
    }
    if (response.cancelled)
        return {};
    // A failure is told by a single call: 0 or -1 gives "onIOError", 404 gives "onHTTPError".
    if (response.status <= 0)
        return {{"onIOError", false}};
    return {{"onHTTPError", true}};
}

PlatformFileTransfer::PlatformFileTransfer(CorePlayer* owner, FileManager& files, host::ThreadRegistry* threads)
    : m_owner(owner), m_files(files), m_threads(threads)
{
}

PlatformFileTransfer::~PlatformFileTransfer()
{
    // Cancelling first lets sendBody stop at its next check instead of reading the rest of the
    // file.
    cancel();
    // The thread reads the request and the file manager until it ends.
    m_thread.stopAndWait(host::TSafeThread::kDestroyStopWaitMs);
}

PlatformFileTransfer::Target PlatformFileTransfer::targetOf(const std::string& url)
{
    const UrlResolution resolved = UrlResolution::fromString(url.c_str(), nullptr);
    const size_t start = url.find_first_not_of(" \t\r\n");
    Target target;
    target.host = resolved.host().text() ? resolved.host().text() : "";
    target.port = resolved.port() > 0 ? resolved.port() : kDefaultPort;
    target.path = resolved.path().text() ? resolved.path().text() : "";
    target.secure = start != std::string::npos && strncasecmp(url.c_str() + start, "https", 5) == 0;
    return target;
}

bool PlatformFileTransfer::start(UploadRequest request)
{
    // m_active lasts until poll has told the end, even when the thread is already done, so an
    // unreported result is not overwritten.
    if (m_active || m_thread.isRunning())
        return false;
    m_request = std::move(request);
    // The state is reset before the thread starts, since the thread writes these flags itself and
    // a later reset could wipe out its results.
    m_total = 0;
    m_openPending = false;
    m_failed = false;
    m_sent = false;
    m_cancelled = false;
    m_reportedSent = 0;
    m_http = std::make_unique<PlatformHttpRequest>(m_owner);
    m_http->setUseCookies(m_request.manageCookies);
    if (!m_request.userAgent.empty())
        m_http->setUserAgent(m_request.userAgent.c_str());
    m_http->setAuthorityFile(m_request.authorityFile.c_str());
    if (!m_thread.start(&threadMain, this, 0, "FileUpload", m_threads)) {
        m_http.reset();
        return false;
    }
    m_active = true;
    return true;
}

void PlatformFileTransfer::cancel()
{
    // The flag is set before the close, so a failure that closing provokes is already known as a
    // cancellation when finish reads it.
    m_cancelled = true;
    if (m_http)
        m_http->close();
}

void PlatformFileTransfer::threadMain(host::TSafeThread&, void* self)
{
    static_cast<PlatformFileTransfer*>(self)->send();
}

void PlatformFileTransfer::fail()
{
    m_http->close();
    m_failed = true;
}

// The upload thread: the size must fit 32 bits, the file must open.
void PlatformFileTransfer::send()
{
    uint64_t size = 0;
    // A file of 4294967295 bytes still fits; one byte more fails.
    if (m_request.filePath.empty() || !m_files.fileSize(m_request.filePath, size) || size > UINT32_MAX)
        return fail();
    m_total = uint32_t(size);
    UploadBodyWriter writer(m_files);
    if (!writer.openFile(m_request.filePath))
        return fail();
    writer.setBufferSize(uint32_t(size));
    if (m_request.unencoded) {
        writer.setHeaders(m_request.contentType + "\r\n" + m_request.headerLines);
    } else {
        // The boundary has to exist first: the multipart content type names it and the parts are
        // divided by it.
        if (!writer.makeBoundary())
            return fail();
        writer.setMultipartContentType();
        writer.appendHeaders("\r\n" + m_request.headerLines);
        writer.buildPrefix({m_request.fileName, m_request.fieldName, m_request.postData, m_request.swfVersion,
                            m_request.useCodePage});
        writer.buildSuffix();
    }
    if (!sendBody(writer, uint32_t(size)))
        fail();
}

bool PlatformFileTransfer::sendBody(UploadBodyWriter& writer, uint32_t size)
{
    const Target target = targetOf(m_request.url);
    const std::string method = m_request.method.empty() ? "POST" : m_request.method;
    // The body length is declared from the size measured earlier, so the loop below must deliver
    // exactly that many file bytes.
    if (m_cancelled || !m_http->setServer(target.host.c_str(), target.port, target.secure)
        || !m_http->createRequest(target.path.c_str(), writer.headers().c_str(), writer.bodyLength(size), method.c_str()))
        return false;
    m_openPending = true;
    m_http->appendBody(writer.prefix().data(), writer.prefix().size());
    for (uint32_t remaining = size; remaining > 0 && !m_cancelled;) {
        // If 10 bytes are due and the reads give 8 and then 5, the pieces are 8 and 2. A read of 0
        // before the end fails the upload; an empty file skips the loop.
        const uint32_t piece = std::min(writer.readChunk(remaining), remaining);
        if (piece == 0)
            return false;
        m_http->appendBody(writer.unread(), piece);
        writer.consume(piece);
        remaining -= piece;
    }
    m_http->appendBody(writer.suffix().data(), writer.suffix().size());
    // A cancel that ended the loop early is caught here, before sendStreamed is called on a short
    // body.
    if (m_cancelled || m_http->sendStreamed() != 0)
        return false;
    m_sent = true;
    return true;
}

bool PlatformFileTransfer::poll(UploadListener& listener)
{
    if (!m_active)
        return false;
    // The exchange takes the flag, so the opening is told once.
    if (m_openPending.exchange(false))
        listener.uploadOpened();
    const uint32_t total = m_total;
    const uint64_t written = m_http->bytesWritten();
    // The request can carry framing besides the file, so the count is capped: 1250 bytes written
    // for a file of 1000 report 1000.
    const auto sent = uint32_t(std::min<uint64_t>(written, total));
    if (sent != m_reportedSent) {
        m_reportedSent = sent;
        listener.uploadProgress(sent, total);
    }
    // The response is whole once the stream ended; its status alone may
    // come before the body.
    const bool over = m_failed || m_cancelled || (m_sent && m_http->streamEnded() && isFinalStatus(m_http->status()));
    // finish drops m_http, which the upload thread may still be using, so the end is held back
    // until that thread has stopped.
    if (!over || m_thread.isRunning())
        return true;
    finish(listener);
    return false;
}

void PlatformFileTransfer::finish(UploadListener& listener)
{
    UploadResponse response;
    response.status = m_http->status();
    response.failed = m_failed || m_cancelled || response.status < 200 || response.status >= 300;
    response.cancelled = m_cancelled;
    response.text = m_http->responseBody();
    response.headers = m_http->responseHeaders();
    // The answer is copied out before this reset. With m_active already false, the listener can
    // start the next upload from within uploadEnded.
    m_http.reset();
    m_active = false;
    listener.uploadEnded(response);
}

} // namespace coreplayer
