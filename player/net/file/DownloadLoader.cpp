/*
 * Downloads a URL into a save target on behalf of a file reference. The static start() opens the
 * stream and hands on a policy check; policyChecked() finds the loader again by stream id, and
 * answerPolicy() starts the stream or ends it. Arriving bytes go through receive() to write(), or
 * to hold() while a redirect's check is pending. The ways to the end, finish(), fail() and
 * prohibited(), mark the stream finished and meet in endStream(), which detaches the core, drops
 * the writer and gives up the stream.
 */
#include "player/net/file/DownloadLoader.h"

#include "player/core/net/ActiveMovieScope.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/player/CorePlayer.h"
#include "player/net/file/FileReferenceCore.h"
#include "player/net/file/FileReferenceManager.h"
#include "player/net/file/SaveTarget.h"
#include "player/net/loader/LoaderHost.h"
#include "player/net/loader/UrlStreamSecurity.h"
#include "player/net/security/SecurityContext.h"
#include "player/storage/FileManager.h"
#include "player/storage/FileStream.h"

namespace coreplayer {

namespace {

// Serves the first check and those of redirects, so both judge a URL by the same mode and flags.
// Without a context the requester and root are empty and the mode is superdomains.
PolicyCheckRequest* downloadCheck(CorePlayer& player, const SecurityContext* context, const char* url,
                                  PolicyCheckRequest::Completion completion)
{
    const char* requester = context ? context->url().url().text() : "";
    const char* root = context ? context->rootUrlRecord().url().text() : "";
    const int32_t mode = context && context->usesExactDomain() ? PolicyCheckRequest::kModeExactDomains
                                                               : PolicyCheckRequest::kModeSuperdomains;
    return PolicyCheckRequest::create(&player, context, completion, requester, url, root, url,
                                      PolicyCheckRequest::flags(mode, true, true));
}

} // namespace

void DownloadLoader::start(CorePlayer& player, FileReferenceCore& core, std::unique_ptr<SaveTarget> target)
{
    ActiveMovieScope scope(player, core.securityContext());
    LoaderHost* host = player.loading().loaderHost;
    if (!host) {
        core.dispatchEvent(FileReferenceCore::kDownloadFailed, FileReferenceCore::kIOFailure);
        return;
    }
    auto* loader = new DownloadLoader(*host, core, std::move(target));
    const std::string& postData = core.upload().postData;
    URLStreamRequest request;
    request.url = core.url();
    // The body points into the core's own postData and is not copied here; an empty string becomes
    // a null body of length 0.
    request.body = postData.empty() ? nullptr : reinterpret_cast<const uint8_t*>(postData.data());
    request.bodyLength = int32_t(postData.size());
    request.userAgent = kUserAgent;
    request.options = {true, true, true, true, true, false, false, false};
    request.security = std::make_unique<UrlStreamSecurity>(&player, core.securityContext(), UrlStreamSecurity::kDataLoad);
    loader->openRequest(request, nullptr, nullptr, 0);
    // Error answers come to the loader too, which keeps them from the file.
    loader->stream()->setStatusListener(true);
    core.takeTransferId();
    // policyChecked() looks the core up by this stream id and the check carries the same one, so
    // both are set before the request is handed on. An answer that came at once would still find
    // its loader.
    core.setStreamId(loader->stream()->id());
    PolicyCheckRequest* check = downloadCheck(player, core.securityContext(), core.url().url().text(), &policyChecked);
    check->setId(int32_t(loader->stream()->id()));
    if (FileReferenceManager* manager = player.fileReferenceManager())
        manager->activate(&core);
    player.authorizeStreamRequest(check);
}

DownloadLoader::DownloadLoader(LoaderHost& host, FileReferenceCore& core, std::unique_ptr<SaveTarget> target)
    : NetworkLoader(host), m_core(&core), m_target(std::move(target))
{
    // A core has one download at a time: the older loader loses its core and so, by the first test
    // in write(), stores nothing more.
    if (DownloadLoader* previous = core.download())
        previous->detachCore();
    core.setDownload(this);
}

DownloadLoader::~DownloadLoader()
{
    detachCore();
    // The writer goes before the discard, so the file is no longer open through it.
    m_writer.reset();
    if (m_target && files())
        m_target->discard(*files());
}

FileManager* DownloadLoader::files() const
{
    return host().player().fileManager();
}

// May be called repeatedly: once m_core is null a further call changes nothing, which lets
// endStream() and the destructor both use it.
void DownloadLoader::detachCore()
{
    if (m_core && m_core->download() == this)
        m_core->setDownload(nullptr);
    m_core = nullptr;
}

PlayerAsyncTask& DownloadLoader::asyncTask()
{
    return *stream();
}

CorePlayer* DownloadLoader::streamPlayer() const
{
    return &host().player();
}

void DownloadLoader::start()
{
    if (!startStream())
        fail();
}

bool DownloadLoader::streamOpened()
{
    if (m_core)
        m_core->dispatchEvent(FileReferenceCore::kDownloadOpened, 0);
    return true;
}

void DownloadLoader::setExpectedLength(int32_t total)
{
    // The first length that is not zero stays: after 5000, a later 300 is ignored.
    if (m_expectedLength == 0)
        m_expectedLength = total;
}

void DownloadLoader::receive(const uint8_t* bytes, int32_t length)
{
    if (m_buffering)
        hold(bytes, length);
    else
        write(bytes, length);
}

void DownloadLoader::hold(const uint8_t* bytes, int32_t length)
{
    const size_t needed = m_held.size() + size_t(length);
    // Room grows by quarters from 65536: when 70000 bytes are needed, 65536 + 16384 gives 81920,
    // which is enough.
    if (needed > m_held.capacity()) {
        size_t capacity = m_held.capacity() ? m_held.capacity() : kFirstHoldCapacity;
        while (capacity < needed)
            capacity += capacity / 4;
        m_held.reserve(capacity);
    }
    m_held.insert(m_held.end(), bytes, bytes + length);
}

// A write that fails ends the download: what follows would leave a file
// with a hole.
void DownloadLoader::write(const uint8_t* bytes, int32_t length)
{
    if (!m_core || !m_target || m_writeFailed || stream()->finished() || !files())
        return;
    if (!m_writer && !(m_writer = m_target->createWriter(*files())))
        return;
    if (!m_writer->write(bytes, size_t(length))) {
        m_writeFailed = true;
        fail();
        return;
    }
    m_written += uint64_t(length);
    // Chunks of 10 and then 5 bytes publish nothing at 10 and then 15 of the expected length. The
    // core only keeps the newest numbers until its next flush.
    if (m_written >= kProgressThreshold)
        m_core->publishProgress(uint32_t(m_written), uint32_t(m_expectedLength));
}

void DownloadLoader::close()
{
    // Finishing now would commit a file that lacks the held bytes; answerPolicy() calls close()
    // again once they were passed to write().
    if (m_buffering) {
        m_closeHeld = true;
        return;
    }
    if (stream()->finished())
        return;
    finish();
}

void DownloadLoader::finish()
{
    // Set before the event: a listener that cancels the core reaches closeDownload(), which calls
    // fail() only on a stream not yet finished.
    stream()->setFinished(true);
    if (m_core) {
        if (commit())
            m_core->dispatchEvent(FileReferenceCore::kDownloadComplete, 0);
        else
            m_core->dispatchEvent(FileReferenceCore::kDownloadFailed, FileReferenceCore::kIOFailure);
    }
    endStream();
}

// Only a whole answer of success reaches the chosen place: an HTTP error's
// body is no file the user asked for.
bool DownloadLoader::commit()
{
    // Zero written bytes count as a failure, so an empty answer ends in an IO failure even with a
    // status of success.
    if (!m_writer || m_written == 0 || !m_target || !files() || !stream()->isSuccessStatus())
        return false;
    m_writer.reset();
    return m_target->commit(*files());
}

void DownloadLoader::fail()
{
    // A stopping player or a cancelled core is told nothing, but the stream is ended all the same.
    if (!stream()->finished() && m_core && !host().player().stopping() && !m_core->cancelRequested())
        m_core->dispatchEvent(FileReferenceCore::kDownloadFailed, FileReferenceCore::kIOFailure);
    stream()->setFinished(true);
    endStream();
}

// The stream is over: the core hears nothing more of it.
void DownloadLoader::endStream()
{
    // Detaching first keeps whatever cancel() sets off from reaching the core. The discard below
    // also follows a successful commit(), so a target has to accept it in that state too.
    detachCore();
    m_writer.reset();
    if (m_target && files())
        m_target->discard(*files());
    stream()->cancel();
    stream()->release();
}

void DownloadLoader::prohibited(const char*)
{
    if (m_core && !stream()->finished())
        m_core->dispatchEvent(FileReferenceCore::kDownloadFailed, FileReferenceCore::kSecurityFailure);
    stream()->setFinished(true);
    endStream();
}

bool DownloadLoader::redirect(const char* url)
{
    if (stream()->closed())
        return true;
    m_redirectedUrl = url ? url : "";
    // Without a context nothing is checked and bytes go on being written directly. Otherwise the
    // stream continues with its bytes held, and the result is false if the stream was closed
    // during the call, as by a refusal that came at once.
    if (m_core && m_core->securityContext())
        checkPolicy(m_redirectedUrl.c_str());
    return !stream()->closed();
}

void DownloadLoader::checkPolicy(const char* url)
{
    // Set before the request goes out: answerPolicy() takes a loader that is not buffering for one
    // awaiting its first check, and would start the stream again.
    m_buffering = true;
    CorePlayer& player = host().player();
    PolicyCheckRequest* check = downloadCheck(player, m_core->securityContext(), url, &policyChecked);
    check->setId(int32_t(stream()->id()));
    player.authorizeStreamRequest(check);
}

// The first check, and those of redirects: the loader may have gone
// meanwhile, and is found through the core of its stream.
void DownloadLoader::policyChecked(PolicyCheckRequest& request, bool allowed)
{
    FileReferenceManager* manager = request.player() ? request.player()->existingFileReferenceManager() : nullptr;
    FileReferenceCore* core = manager ? manager->findByStreamId(uint32_t(request.id())) : nullptr;
    if (DownloadLoader* loader = core ? core->download() : nullptr)
        loader->answerPolicy(allowed);
}

void DownloadLoader::answerPolicy(bool allowed)
{
    if (!allowed) {
        if (m_core) {
            // Detaching after the security failure silences fail(), which would otherwise add an
            // IO failure for the same download.
            m_core->dispatchEvent(FileReferenceCore::kDownloadFailed, FileReferenceCore::kSecurityFailure);
            detachCore();
        }
        fail();
        return;
    }
    if (!m_buffering) {
        start();
        return;
    }
    // Cleared first, or the close() below would only be deferred again.
    m_buffering = false;
    const std::vector<uint8_t> held = std::move(m_held);
    m_held.clear();
    if (!held.empty())
        write(held.data(), int32_t(held.size()));
    if (m_closeHeld)
        close();
}

} // namespace coreplayer
