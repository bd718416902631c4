/*
 * Builds the movie's uncompressed image in memory from chunks as they arrive, and reads from it
 * what can be known before playback. pushMovieData gathers the 8-byte container header, which
 * fixes version, compression and image size, then copies or decompresses the rest behind it.
 * m_bytesLoaded marks how far the image is filled, and readers stay below it. Once the first tag
 * has been examined, parseMovieHeader reads the frame header, looks for debugger tags and counts
 * the frames that are in. MP3 streams skip the container header and go through appendMovieBytes
 * into a growing image.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "player/core/net/URLRequest.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/CStrings.h"
#include "player/media/sound/SoundMix.h"
#include "player/net/HttpHeaders.h"
#include "player/swf/MovieDebugInfo.h"
#include "player/swf/PayloadSignatures.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/SwfDataBlock.h"
#include "player/swf/SwfDecompressor.h"
#include "player/swf/TagDispatchHost.h"
#include "vm/gc/SystemAlloc.h"
#include "vm/gc/TelemetrySpan.h"

namespace coreplayer {

namespace {

constexpr int32_t kContainerHeaderSize = 8;
// The first tag is examined once this much of the image is in.
constexpr int32_t kFirstTagExaminationBytes = 35;
// Compressed bytes of a zlib movie whose text look is judged.
constexpr int32_t kCwsSniffBytes = 4096;
constexpr char kMovieContentType[] = "application/x-kolbrix-zephyl";
constexpr int32_t kShowFrameTag = 1;
constexpr int32_t kFileAttributesTag = 69;
constexpr int32_t kFileAttributesBytes = 4;
// The first version an LZMA-compressed movie may have.
constexpr uint8_t kFirstLzmaVersion = 13;
// A streamed sound's converted movie is a little longer than the file.
constexpr double kStreamImageGrowth = 1.2;
// Room left past the bytes when the image grows.
constexpr int32_t kImageSlack = 2048;
// Spare room for streaming sound: 128 KiB for ordinary chunks, 1 MiB for chunks above 5 MiB, so
// that the image moves less often.
constexpr int32_t kStreamSlack = 0x20000;
constexpr int32_t kLargeStreamSlack = 0x100000;
constexpr int32_t kLargeStreamChunk = 0x500000;

// Little-endian: 10 27 00 00 in hex reads as 10000. The top byte is shifted unsigned, as it would
// overflow an int from 0x80 up; such values come out negative and fail acceptHeader's lower bound.
int32_t readU32(const uint8_t* p)
{
    return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

void ScriptPlayer::pushMovieData(const uint8_t* data, int32_t n, bool* stopOut, bool)
{
    if (isMp3Stream()) {
        appendMovieBytes(data, n);
        return;
    }
    if (m_loadError)
        return;
    TVgc::TelemetrySpan span(".swf.parse", m_telemetry);
    int32_t used = 0;
    // A negative length means the header has not been accepted yet. Chunks may split it anywhere,
    // so this returns until all 8 bytes are there.
    if (m_declaredLength < 0) {
        used = collectHeader(data, n);
        if (m_headerCount < kContainerHeaderSize || !acceptHeader())
            return;
    }
    if (used < n && !takeBody(data + used, n - used))
        return;
    // takeBody also returns true after a failed decompression, so the error has to be tested
    // separately.
    if (m_loadError)
        return;
    // The second test lets a movie shorter than 35 bytes be examined once it is complete.
    const bool examinationDue = m_bytesLoaded >= kFirstTagExaminationBytes || m_bytesLoaded >= m_declaredLength;
    if (!m_firstTagExamined && examinationDue) {
        m_firstTagExamined = true;
        // The examination reads the first tag, which lies behind the frame header.
        if (!m_headerParsed && m_bytesLoaded > 20)
            readFrameHeader();
        if (examineFirstTag(stopOut))
            return;
    }
    if (m_firstTagExamined)
        parseMovieHeader();
}

void ScriptPlayer::appendMovieBytes(const uint8_t* data, int32_t n)
{
    if (m_loadError == kOutOfMemory || n <= 0)
        return;
    TVgc::TelemetrySpan span(".swf.data", m_telemetry);
    if (m_bytesLoaded == 0 && (m_requestFlags & kRequestStreamSound) && m_bytesTotal > 0) {
        // A file of 1000 bytes reserves 1201. The sum is made in 64 bits so that a huge total is
        // refused rather than wrapped.
        const int64_t expected = static_cast<int64_t>(m_bytesTotal * kStreamImageGrowth) + 1;
        if (expected > INT32_MAX || !m_stream.block()->resize(static_cast<int32_t>(expected), 0)) {
            m_loadError = kOutOfMemory;
            return;
        }
        // For a streamed sound this length is only an estimate; parseMovieHeader counts frames
        // until it is reached.
        m_declaredLength = static_cast<int32_t>(expected);
    }
    if (!growImage(n)) {
        m_loadError = kOutOfMemory;
        return;
    }
    std::memcpy(m_stream.block()->data + m_bytesLoaded, data, static_cast<size_t>(n));
    // The count rises only after the bytes are written, and with release order, so a thread that
    // reads it with acquire order also sees the bytes.
    m_bytesLoaded.fetch_add(n, std::memory_order_release);
    if (m_requestFlags & kRequestStreamSound)
        parseMovieHeader();
}

// The stream's sound may be read on the audio thread while the image
// moves, so the move holds the mixer; a timeline that plays its streaming
// sound takes larger steps.
bool ScriptPlayer::growImage(int32_t n)
{
    SwfDataBlock* block = m_stream.block();
    const int64_t needed = int64_t{m_bytesLoaded} + n;
    if (needed <= block->length)
        return true;
    const int32_t slack = !m_streamSound ? kImageSlack : n <= kLargeStreamChunk ? kStreamSlack : kLargeStreamSlack;
    // With 10000 bytes in, a full block and 500 more to come, a movie without streaming sound
    // grows to 10500 + 2048 + 1 = 12549 bytes.
    const int64_t length = needed + slack + 1;
    if (length > INT32_MAX)
        return false;
    SoundMix* mixer = SoundMix::processMixer();
    if (mixer)
        mixer->lockMixer();
    const bool grown = block->resize(static_cast<int32_t>(length), m_bytesLoaded);
    if (mixer)
        mixer->unlockMixer();
    return grown;
}

// Returns how many bytes of this chunk belonged to the header. Chunks of 3 and 10 bytes give 3 and
// then 5, which leaves 5 for the body.
int32_t ScriptPlayer::collectHeader(const uint8_t* data, int32_t n)
{
    const int32_t taken = std::min(kContainerHeaderSize - m_headerCount, n);
    std::memcpy(m_headerBytes + m_headerCount, data, static_cast<size_t>(taken));
    m_headerCount += taken;
    return taken;
}

// Checks the signature, version and length before anything is allocated. The length counts the
// uncompressed movie including these 8 bytes, so a smaller one cannot be valid, and m_imageLimit
// caps what a header can make this allocate.
bool ScriptPlayer::acceptHeader()
{
    freeDecompressor();
    const uint8_t kind = m_headerBytes[0];
    if ((kind != 'F' && kind != 'C' && kind != 'Z') || m_headerBytes[1] != 'W' || m_headerBytes[2] != 'S') {
        m_loadError = kBadHeader;
        return false;
    }
    m_swfVersion = m_headerBytes[3];
    if (m_swfVersion == 0) {
        m_loadError = kBadHeader;
        return false;
    }
    m_caseSensitive = m_swfVersion > 6;
    m_declaredLength = readU32(m_headerBytes + 4);
    if (m_declaredLength < kContainerHeaderSize) {
        m_loadError = kBadHeader;
        return false;
    }
    if (m_declaredLength > m_imageLimit) {
        m_loadError = kOutOfMemory;
        return false;
    }
    if (kind != 'F') {
        m_decompressor = SwfDecompressor::create(kind == 'Z' ? SwfDecompressor::kLzma : SwfDecompressor::kZlib);
        if (!m_decompressor) {
            m_loadError = kOutOfMemory;
            return false;
        }
        // Only zlib movies have their input judged as text; the counters start afresh with each
        // accepted header.
        m_cwsSniffPending = kind == 'C';
        m_cwsHeaderChecked = false;
        m_cwsSniffedBytes = 0;
        m_utf8State = 0;
    }
    return allocateImage();
}

bool ScriptPlayer::allocateImage()
{
    // One byte past the image lets the decompressors point at its end.
    const size_t size = static_cast<size_t>(m_declaredLength) + 1;
    auto* image = static_cast<uint8_t*>(TVgc::systemAlloc(size, TVgc::kSystemAllocZero | TVgc::kSystemAllocCanFail));
    if (!image) {
        m_loadError = kOutOfMemory;
        return false;
    }
    // The block takes over the buffer, so it is not freed here. The header's 8 bytes count as
    // loaded, and the body is written right behind them.
    SwfDataBlock::replaceOwned(m_stream.blockSlot(), image, m_declaredLength);
    std::memcpy(image, m_headerBytes, kContainerHeaderSize);
    m_bytesLoaded = kContainerHeaderSize;
    m_stream.setPosition(kContainerHeaderSize);
    setFirstTagPosition(kContainerHeaderSize);
    return true;
}

bool ScriptPlayer::takeBody(const uint8_t* data, int32_t n)
{
    if (!m_decompressor) {
        // Bytes beyond the declared length are dropped, since the image has no room for them.
        const int32_t taken = std::min(n, m_declaredLength - m_bytesLoaded);
        std::memcpy(m_stream.block()->data + m_bytesLoaded, data, static_cast<size_t>(taken));
        m_bytesLoaded.fetch_add(taken, std::memory_order_release);
        return true;
    }
    if (m_decompressor->mode() == SwfDecompressor::kZlib)
        return takeZlibBody(data, n);
    takeLzmaBody(data, n);
    return true;
}

// Returns false only when the text check stops the movie. A decompression failure returns true and
// is reported through m_loadError.
bool ScriptPlayer::takeZlibBody(const uint8_t* data, int32_t n)
{
    uint8_t* image = m_stream.block()->data;
    int32_t produced = 0;
    // What a failing step wrote is not trusted: it stays outside the image.
    if (!m_decompressor->inflateChunk(data, n, image + m_bytesLoaded, m_declaredLength - m_bytesLoaded, produced)) {
        m_loadError = kDecompressionFailed;
        return true;
    }
    m_bytesLoaded.fetch_add(produced, std::memory_order_release);
    // The image now holds uncompressed data, so its signature has to say so. m_headerBytes keeps
    // the original letter.
    image[0] = 'F';
    return !sniffCwsText(data, n - m_decompressor->leftover());
}

void ScriptPlayer::takeLzmaBody(const uint8_t* data, int32_t n)
{
    uint8_t* image = m_stream.block()->data;
    // The version is read from the copied header. LZMA below version 13 fails before any input is
    // decompressed.
    if (image[3] < kFirstLzmaVersion) {
        m_loadError = kDecompressionFailed;
        return;
    }
    if (!m_decompressor->lzmaHeaderComplete()) {
        const int32_t used = m_decompressor->collectLzmaHeader(data, n);
        if (!m_decompressor->lzmaHeaderComplete()) {
            m_loadError = kDecompressionFailed;
            return;
        }
        // Only what follows the LZMA header goes to the decoder.
        data += used;
        n -= used;
    }
    int32_t produced = 0;
    if (!m_decompressor->lzmaChunk(data, n, image + m_bytesLoaded, m_declaredLength - m_bytesLoaded, m_declaredLength,
                                   produced)) {
        m_loadError = kDecompressionFailed;
        return;
    }
    m_bytesLoaded.fetch_add(produced, std::memory_order_release);
    image[0] = 'F';
}

// Judges the compressed input, not the movie it unpacks to. If the header and the first 4096 input
// bytes all read as valid UTF-8, the player is aborted and true is returned; a single invalid
// sequence ends the check for good.
bool ScriptPlayer::sniffCwsText(const uint8_t* input, int32_t n)
{
    if (!m_cwsSniffPending || m_cwsSniffedBytes >= kCwsSniffBytes)
        return false;
    if (!m_cwsHeaderChecked) {
        std::string type;
        // A prefix match suffices, so parameters after the type do no harm. With the movie type
        // declared, the text check is dropped.
        if (m_responseHeaders && m_responseHeaders->value("Content-Type", type) && startsWithNoCase(type.c_str(), kMovieContentType)) {
            m_cwsSniffPending = false;
            return false;
        }
        // The header goes through the same m_utf8State as the input, so a sequence split between
        // header and body, or between chunks, is still judged whole. Its 8 bytes do not count
        // towards the 4096.
        m_cwsSniffPending = isValidUtf8Prefix(m_headerBytes, kContainerHeaderSize, m_utf8State);
        m_cwsHeaderChecked = true;
    }
    if (m_cwsSniffPending) {
        // Chunks of 3000 and 2000 bytes are judged for 3000 and then 1096 bytes.
        const int32_t k = std::min(n, kCwsSniffBytes - m_cwsSniffedBytes);
        m_cwsSniffPending = isValidUtf8Prefix(input, k, m_utf8State);
        m_cwsSniffedBytes += k;
    }
    if (m_cwsSniffPending && m_cwsSniffedBytes >= kCwsSniffBytes) {
        if (m_player)
            m_player->setAborting(true);
        return true;
    }
    return false;
}

// Called again as bytes arrive. The frame header comes first because the debug scan and the frame
// count both start from offsets it sets.
void ScriptPlayer::parseMovieHeader()
{
    if (!m_headerParsed && m_bytesLoaded > 20)
        readFrameHeader();
    if (!m_headerParsed)
        return;
    if (m_debugScanPending)
        scanForDebugInfo();
    if (m_bytesLoaded < m_declaredLength)
        countArrivedFrames();
    else
        m_framesLoaded = kAllFramesLoaded;
}

void ScriptPlayer::readFrameHeader()
{
    // A separate reader is used, and m_stream is moved to the first tag only once the header has
    // been read.
    SwfStream header;
    header.attachBlock(m_stream.block(), kContainerHeaderSize, -1);
    header.readRect(m_frameRect);
    const uint16_t rate = header.readU16();
    m_frameCount = header.readU16();
    if (header.error())
        m_stream.setError();
    // The rate is 8.8 fixed point: 0x1E00 is 7680, which gives 30 frames a second and an interval
    // of about 33 ms. A rate of 0 would divide by zero, so its interval is set to 1.
    m_frameRate = rate / 256.0;
    m_frameInterval = rate == 0 ? 1 : 1000 / m_frameRate;
    m_firstTagOffset = header.position();
    m_scanOffset = m_firstTagOffset;
    m_stream.setPosition(m_firstTagOffset);
    setFirstTagPosition(m_firstTagOffset);
    m_framesLoaded = 0;
    m_headerParsed = true;
}

// Gives 0 as long as the first tag is not completely in, and also when it is another tag or its
// body is under 4 bytes, so callers cannot tell these cases from flags that are all clear.
uint32_t ScriptPlayer::leadingFileAttributes() const
{
    if (!m_headerParsed)
        return 0;
    SwfStream scan;
    scan.attachBlock(m_stream.block(), m_firstTagOffset, -1);
    if (scan.readTagHeader(m_bytesLoaded, nullptr) != kFileAttributesTag
        || scan.tagEnd() - scan.position() < kFileAttributesBytes)
        return 0;
    return scan.readU32();
}

// Picks up at m_scanOffset, which moves only past complete tags. A tag cut off by the end of the
// data is read again next time, and no ShowFrame is counted twice.
void ScriptPlayer::countArrivedFrames()
{
    SwfStream scan;
    scan.attachBlock(m_stream.block(), m_scanOffset, -1);
    for (;;) {
        const int code = scan.readTagHeader(m_bytesLoaded, nullptr);
        if (code == SwfStream::kTagIncomplete)
            return;
        if (code == SwfStream::kTagBad) {
            if (m_player)
                m_player->setAborting(true);
            return;
        }
        scan.setPosition(scan.tagEnd());
        m_scanOffset = scan.tagEnd();
        if (code == kShowFrameTag)
            ++m_framesLoaded;
    }
}

// A DebugID or EnableDebugger2 tag before the first frame's end announces a
// debug-information file beside the movie.
void ScriptPlayer::scanForDebugInfo()
{
    const int32_t length = m_bytesLoaded - m_firstTagOffset;
    if (!image() || length < 0)
        return;
    switch (MovieDebugInfo::scanDebuggerTags(image() + m_firstTagOffset, length)) {
    case MovieDebugInfo::kScanIncomplete:
        // More bytes can still settle an incomplete scan, so it stays pending. Once the movie is
        // whole, it ends without an answer.
        if (m_bytesLoaded < m_declaredLength)
            return;
        break;
    case MovieDebugInfo::kAnnounced:
        if (m_tagHost && m_tagHost->debuggingEngineOf(m_runsScript3))
            requestDebugInfo();
        break;
    case MovieDebugInfo::kNotAnnounced:
    // The tag reader meets a broken header too, and aborts the player there.
    case MovieDebugInfo::kScanMalformed:
        break;
    }
    m_debugScanPending = false;
}

// The file is loaded for the movie of this level; the debugger's reader
// takes its bytes. Without a debugger nobody would read it.
void ScriptPlayer::requestDebugInfo()
{
    if (m_runsScript3 || !m_player || !m_url || !m_securityContext || !m_tagHost || !m_tagHost->debuggerEnabled())
        return;
    const std::string url = MovieDebugInfo::debugInfoUrl(m_url);
    if (url.empty())
        return;
    auto* request = new URLRequest(*m_player);
    request->url = url;
    request->target = "_level" + std::to_string(level());
    request->flags = URLRequest::kGet | URLRequest::kNoBrowserWindow | URLRequest::kDebugInfoLoad;
    request->securityContext = m_securityContext;
    // If the request is not queued, the host is not told to expect a file.
    if (!m_player->queueUrlRequest(request))
        return;
    if (m_tagHost)
        m_tagHost->debugInfoRequested(this);
    // The host hears of the request before the queue is run, so it is prepared when the load
    // begins.
    m_player->doUrlRequests(false);
}

} // namespace coreplayer
