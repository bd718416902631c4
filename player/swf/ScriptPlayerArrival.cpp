/*
 * Sorts the bytes of a load as they arrive and routes them by payload kind. Data that opens like
 * SWF or XML is pushed on as movie data chunk by chunk, while other data gathers in the sniff
 * buffer until its kind can be told. Streamed MP3 is converted and pushed with each chunk; images,
 * text and whole MP3 sounds stay buffered. endOfStream pushes what still waits and then frees the
 * buffer, so it belongs after the last receiveBytes. The payload kind and the sniff fields carry
 * the state between calls.
 */
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "player/core/player/MovieContextScope.h"
#include "player/core/util/CStrings.h"
#include "player/media/sound/Mp3FrameHeader.h"
#include "player/net/HttpHeaders.h"
#include "player/swf/LoadedSoundMovie.h"
#include "player/swf/LoaderLink.h"
#include "player/swf/Mp3StreamConverter.h"
#include "player/swf/PayloadSignatures.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/SoundTarget.h"
#include "player/swf/SwfWriter.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"
#include "vm/gc/TelemetrySpan.h"

namespace coreplayer {

namespace {

constexpr char kAttachmentMessage[] = "The attempted load of %1 failed as it had a Content-Disposition of attachment set.";
// Movies whose version is at or below this know no PNG, GIF, JPEG XR or ATF payloads.
constexpr int32_t kLastVersionWithoutImages = 7;

bool startsXmlText(const uint8_t* bytes, int32_t count)
{
    return count >= 3 && bytes[0] == '<' && bytes[1] == '?';
}

bool startsRiff(const uint8_t* bytes, int32_t count)
{
    // The payload has no terminating zero, so its first four bytes are copied into a string before
    // the text comparison.
    return count >= 4 && startsWithNoCase(std::string(reinterpret_cast<const char*>(bytes), 4).c_str(), "RIFF");
}

} // namespace

void ScriptPlayer::addReceived(int32_t length)
{
    // Adds in 64 bits and saturates: 2147483600 plus 100 gives 2147483647 instead of wrapping to a
    // negative count.
    m_totalReceived = static_cast<int32_t>(std::min<int64_t>(int64_t{m_totalReceived} + length, INT32_MAX));
}

void ScriptPlayer::receiveBytes(const uint8_t* data, int32_t length, bool fromNetwork)
{
    if (length < 1)
        return;
    // What the movie does with its data belongs to it: the older engine's
    // lookups follow its version and rules meanwhile.
    std::optional<MovieContextScope> context;
    if (m_player)
        context.emplace(m_player, this);
    addReceived(length);
    // Kept text is gathered whole and never classified, even if it opens like a movie.
    if (keepsText()) {
        if (bufferSniffBytes(data, length))
            reportProgress(length);
        return;
    }
    // With nothing buffered, this chunk can be matched by itself and a movie skips the sniff
    // buffer. If "<" arrives alone and "?xml" follows, the first chunk is buffered and
    // examineSniffBuffer finds the match in the joined bytes.
    if (m_sniffLength == 0 && (isSwfSignature(data, length) || startsXmlText(data, length)))
        m_payloadKind = kDataMovie;
    // Comes before any push, so no byte of a chunk that opens with the SWF signature reaches the
    // movie data when the response is an attachment.
    if (isSwfSignature(data, length) && isAttachment()) {
        refuseAttachment();
        return;
    }
    if (m_payloadKind == kDataMovie) {
        if (checkCodeImport())
            receiveMovieChunk(data, length);
        return;
    }
    TVgc::TelemetrySpan span(".network.image.received", m_telemetry, static_cast<uint64_t>(length));
    if (!bufferSniffBytes(data, length))
        return;
    if (m_payloadKind == kDataUnknown) {
        examineSniffBuffer();
        if (m_payloadKind == kDataMovie) {
            // Passes just this chunk's length, since earlier buffered chunks have already been
            // counted as progress.
            pushSniffedMovie(length);
            return;
        }
    }
    if (isMp3Stream()) {
        convertMp3Stream();
        processLoadedData();
    }
    reportProgress(length);
}

void ScriptPlayer::convertMp3Stream()
{
    if (!m_streamConverter)
        m_streamConverter = std::make_unique<Mp3StreamConverter>();
    m_streamConverter->convert(m_sniffBuffer, m_sniffLength, swfVersion(), m_soundTarget);
    // The converter has been given all the buffered bytes, so the length returns to zero while the
    // allocation stays for the next chunk. Without this the same bytes would be converted twice.
    m_sniffLength = 0;
    pushMovieData(m_streamConverter->data(), m_streamConverter->length(), nullptr, true);
    // Until the converter has counted a frame, the present interval is left alone.
    if (m_streamConverter->frames() > 0)
        m_frameInterval = m_streamConverter->frameIntervalMs();
}

void ScriptPlayer::receiveMovieChunk(const uint8_t* data, int32_t length)
{
    TVgc::TelemetrySpan span(".network.swf.received", m_telemetry, static_cast<uint64_t>(length));
    // Held chunks are only stored: they are neither pushed nor processed, and no progress is
    // reported for them.
    if (m_heldDataMode == kHeldDataMode) {
        holdChunk(data, length);
        return;
    }
    if (isSoundRequest())
        return;
    // The push can set this flag, which ends the work on the chunk before processing and progress.
    bool stop = false;
    pushMovieData(data, length, &stop, true);
    if (stop)
        return;
    processLoadedData();
    reportProgress(length);
}

void ScriptPlayer::holdChunk(const uint8_t* data, int32_t length)
{
    const int64_t grown = int64_t{m_heldLength} + length;
    if (grown > INT32_MAX)
        TVgc::GCHeap::failTooLarge();
    auto* held = static_cast<uint8_t*>(TVgc::systemAlloc(static_cast<size_t>(grown)));
    // The old bytes are copied before their block is freed. Each call allocates exactly the joined
    // size, with no spare room.
    if (m_heldLength)
        std::memcpy(held, m_heldData, static_cast<size_t>(m_heldLength));
    std::memcpy(held + m_heldLength, data, static_cast<size_t>(length));
    TVgc::systemFree(m_heldData);
    m_heldData = held;
    m_heldLength = static_cast<int32_t>(grown);
}

void ScriptPlayer::pushSniffedMovie(int32_t chunkLength)
{
    if (isSoundRequest() || !checkCodeImport())
        return;
    pushMovieData(m_sniffBuffer, m_sniffLength, nullptr, true);
    processLoadedData();
    // Clearing the buffer also keeps endOfStream from pushing the same bytes again, because it
    // tests the pointer.
    freeSniffBuffer();
    reportProgress(chunkLength);
}

void ScriptPlayer::examineSniffBuffer()
{
    // If no test matches, the kind stays unknown and the longer buffer is examined again with the
    // next chunk. JPEG is accepted for any version, but a PNG is recognised from version 8 on and
    // stays unknown at 7. MP3 is tried last and for sound requests alone, with RIFF data ruled out
    // before the frame search.
    const uint8_t* bytes = m_sniffBuffer;
    const int32_t count = m_sniffLength;
    if (isSwfSignature(bytes, count) || startsXmlText(bytes, count))
        m_payloadKind = kDataMovie;
    else if (isJpegSignature(bytes, count))
        m_payloadKind = kDataJpeg;
    else if (swfVersion() > kLastVersionWithoutImages && isPngSignature(bytes, count))
        m_payloadKind = kDataPng;
    else if (swfVersion() > kLastVersionWithoutImages && isGifSignature(bytes, count))
        m_payloadKind = kDataGif;
    else if (swfVersion() > kLastVersionWithoutImages && isJpegXrSignature(bytes, count))
        m_payloadKind = kDataJpegXr;
    else if (swfVersion() > kLastVersionWithoutImages && isAtfSignature(bytes, count))
        m_payloadKind = kDataAtf;
    else if (isSoundRequest() && count > 3 && !startsRiff(bytes, count) && findMp3FramePair(bytes, count) >= 0)
        m_payloadKind = (m_requestFlags & kRequestStreamSound) ? kDataMp3Stream : kDataMp3Sound;
}

bool ScriptPlayer::isAttachment() const
{
    std::string disposition;
    if (!m_responseHeaders || !m_responseHeaders->value("Content-Disposition", disposition))
        return false;
    // Matches anywhere in the value and in any case, so "Attachment; filename=a.swf" counts.
    return findSubstringNoCase(disposition.c_str(), "attachment") != nullptr;
}

void ScriptPlayer::refuseAttachment()
{
    const char* url = m_url ? m_url : "";
    if (m_loaderLink && m_loaderLink->hasLoader()) {
        const std::string_view text = kAttachmentMessage;
        const size_t slot = text.find("%1");
        // Joins the text before "%1", the URL and the text after it; the 2 skips the placeholder
        // itself.
        const std::string message = std::string(text.substr(0, slot)) + url + std::string(text.substr(slot + 2));
        m_loaderLink->dispatchSecurityError(kAttachmentErrorId, message.c_str());
    } else if (m_loaderLink) {
        // With a link but no loader to take an error event, the refusal becomes a warning. Without
        // a link, only the state set below records it.
        m_loaderLink->reportLocalizedWarning(3, kAttachmentWarningId, url);
    }
    m_loadError = kAttachmentRefused;
    m_deliveryStopped = true;
}

bool ScriptPlayer::bufferSniffBytes(const uint8_t* data, int32_t n)
{
    const int64_t needed = int64_t{m_sniffLength} + n;
    if (needed > m_sniffCapacity) {
        int64_t capacity;
        if (!m_sniffBuffer) {
            const bool expectKnown = m_bytesTotal > n && !(m_requestFlags & kRequestStreamSound);
            // The first allocation tries to avoid regrowth when the total is known. With a total
            // of 50000, an image limit of 20000 and a chunk of 1000 it reserves 20000; with an
            // unknown total or a streamed sound it reserves just the chunk.
            capacity = expectKnown ? std::min(m_bytesTotal, std::max(m_imageLimit, n)) : n;
        } else {
            // Grows by the chunk or a fifth of the stored length, whichever is larger: 1000 bytes
            // held and 100 arriving give 1200, which spares a copy for the next small chunk.
            capacity = m_sniffLength + std::max<int64_t>(n, m_sniffLength / 5);
        }
        // A size past the int32 range or a refused allocation returns false with the old buffer
        // and its length untouched.
        if (capacity > INT32_MAX)
            return false;
        auto* grown = static_cast<uint8_t*>(TVgc::systemAlloc(static_cast<size_t>(capacity), TVgc::kSystemAllocCanFail));
        if (!grown)
            return false;
        if (m_sniffLength)
            std::memcpy(grown, m_sniffBuffer, static_cast<size_t>(m_sniffLength));
        TVgc::systemFree(m_sniffBuffer);
        m_sniffBuffer = grown;
        m_sniffCapacity = static_cast<int32_t>(capacity);
    }
    std::memcpy(m_sniffBuffer + m_sniffLength, data, static_cast<size_t>(n));
    m_sniffLength += n;
    return true;
}

void ScriptPlayer::freeSniffBuffer()
{
    TVgc::systemFree(m_sniffBuffer);
    m_sniffBuffer = nullptr;
    m_sniffLength = 0;
    m_sniffCapacity = 0;
}

void ScriptPlayer::reportProgress(int32_t count)
{
    m_progressBytes = static_cast<int32_t>(std::min<int64_t>(int64_t{m_progressBytes} + count, INT32_MAX));
    if (m_loaderLink && m_loaderLink->hasLoader())
        m_loaderLink->dispatchProgress(m_progressBytes, m_bytesTotal);
}

void ScriptPlayer::setBytesTotal(int32_t total)
{
    m_bytesTotal = total;
    if (m_loaderLink && m_loaderLink->hasLoader())
        m_loaderLink->setLoaderBytesTotal(total);
}

void ScriptPlayer::streamOpened()
{
    m_opened = true;
    if (m_loaderLink && m_loaderLink->hasLoader())
        m_loaderLink->dispatchOpen();
}

void ScriptPlayer::endOfStream()
{
    std::optional<MovieContextScope> context;
    if (m_player)
        context.emplace(m_player, this);
    const bool soundLoad = isSoundRequest();
    const bool movieLike = m_payloadKind == kDataUnknown || m_payloadKind == kDataMovie;
    // Data never recognised is tried as a movie here, unless it was requested as a sound or kept
    // as text.
    if (movieLike && m_sniffBuffer && !soundLoad && !keepsText())
        pushMovieData(m_sniffBuffer, m_sniffLength, nullptr, true);
    // An event sound is wrapped only now because the definition is written from the complete file.
    if (m_payloadKind == kDataMp3Sound && m_sniffBuffer)
        pushEventSoundMovie();
    if (isMp3Stream() && m_streamConverter) {
        // Finishing comes before the push so that whatever the converter still puts out is
        // included. The converter exists only if streamed data reached convertMp3Stream.
        m_streamConverter->finish();
        pushMovieData(m_streamConverter->data(), m_streamConverter->length(), nullptr, true);
    }
    // A sound request whose data was never recognised has pushed nothing, so there is nothing to
    // process.
    if (!(soundLoad && m_payloadKind == kDataUnknown))
        processLoadedData();
    freeSniffBuffer();
}

// The sound goes in as the movie of one sound definition, as a movie's
// own sounds do.
void ScriptPlayer::pushEventSoundMovie()
{
    SwfWriter movie;
    LoadedSoundMovie::write(m_sniffBuffer, m_sniffLength, swfVersion(), movie);
    pushMovieData(movie.data(), movie.length(), nullptr, true);
    // Reads the original file bytes, not the written movie, so it must run before endOfStream
    // frees the sniff buffer.
    if (m_soundTarget)
        m_soundTarget->reportId3(SoundTarget::kWholeFile, m_sniffBuffer, m_sniffLength);
}

} // namespace coreplayer
