/*
 * Sets up, empties and tears down a movie, and holds back its completion while its data is held.
 * The constructor and release both run reset, which drops what one load produced; release then
 * lets go of what a reset leaves, such as the script bindings, the handle, the held bytes and the
 * URL. In a hold, loadComplete only notes a success, and releaseHeldData later replays the bytes
 * and then that completion, or reports failure instead.
 */
#include "player/swf/ScriptPlayer.h"

#include <cstring>

#include "player/core/player/CorePlayer.h"
#include "player/core/util/CStrings.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/HttpHeaders.h"
#include "player/net/loader/UpdateCheckLoader.h"
#include "player/swf/LocalPlaybackSource.h"
#include "player/swf/MovieRootObject.h"
#include "player/swf/Mp3StreamConverter.h"
#include "player/swf/ScriptPlayerHandle.h"
#include "player/render/bitmap/decode/JpegDecoder.h"
#include "player/swf/SwfDecompressor.h"
#include "player/swf/TagDispatchHost.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {
// Sizes of the movie's name tables.
constexpr int32_t kExportBuckets = 16;
constexpr int32_t kImportBuckets = 8;
constexpr int32_t kFontBuckets = 16;
} // namespace

ScriptPlayer::ScriptPlayer(CorePlayer* player)
    : m_player(player), m_rootMovie(this), m_exportTable(kExportBuckets, StringHashTable::kOwnsKeys), m_importedMovies(kImportBuckets),
      m_fontTable(kFontBuckets, StringHashTable::kOwnsKeys), m_cffFontTable(kFontBuckets, StringHashTable::kOwnsKeys)
{
    attachToMovie(this);
    // The block slot learns its memory owner before reset hands the slot to SwfDataBlock::replace.
    SwfDataBlock::setMemoryOwner(m_stream.blockSlot(), player ? player->gc() : nullptr);
    reset();
}

ScriptPlayer::~ScriptPlayer()
{
    release();
}

void ScriptPlayer::reset()
{
    // The stream's channel reads the dictionary's sounds and the image.
    resetStreamSound();
    // This test must come before clearLoadingState, which clears the flag at the end of the reset.
    // A second reset would therefore empty the dictionary that the first one spared.
    if (!m_runsScript3)
        clearDictionary();
    freeDecompressor();
    m_exportTable.removeAll();
    m_importedMovies.removeAll();
    m_fontTable.removeAll();
    m_cffFontTable.removeAll();
    resetTimeline();
    resetFrameState();
    endImportWait();
    // The tables belong to the old load, and their stream holds its image.
    freeJpegTables();
    giveByteUsersCopies();
    SwfDataBlock::replace(m_stream.blockSlot(), nullptr, 0);
    clearHeaderState();
    clearLoadingState();
}

void ScriptPlayer::clearHeaderState()
{
    m_headerParsed = false;
    m_firstTagExamined = false;
    m_declaredLength = -1;
    m_framesLoaded = -1;
    m_scanOffset = 0;
    m_headerCount = 0;
    m_bytesLoaded = 0;
    m_completionNotified = false;
    m_loadedComplete = false;
    m_debugScanPending = true;
    delete m_responseHeaders;
    m_responseHeaders = nullptr;
}

void ScriptPlayer::clearLoadingState()
{
    freeSniffBuffer();
    m_totalReceived = 0;
    m_bytesTotal = 0;
    m_streamStarved = false;
    m_payloadKind = kDataUnknown;
    m_streamConverter.reset();
    m_requestFlags = 0;
    m_runsScript3 = false;
    m_loadError = kNoLoadError;
    m_deliveryStopped = false;
    m_progressBytes = 0;
}

void ScriptPlayer::release()
{
    // The destructor calls this too, so a movie released earlier comes through here again.
    if (m_released)
        return;
    m_released = true;
    // Cleared ahead of reset, which would otherwise spare the dictionary of a script 3 movie.
    m_runsScript3 = false;
    reset();
    // Its class bindings name characters that go with the dictionary.
    if (PlayerVmCore* core = m_player ? m_player->vmCore() : nullptr)
        core->forgetMovieScriptEnv(&m_scriptSide);
    clearDictionary();
    if (m_player)
        m_player->forgetMovieContext(this);
    // The microphone that plays through this movie lets it go before its
    // handle reads as gone.
    if (LocalPlaybackSource* source = loopbackSource())
        source->removePlaybackTarget(this);
    detachAudio();
    if (m_handle) {
        // Whoever still holds the handle must find it detached, so this comes before the movie
        // gives up its own reference.
        m_handle->detachMovie();
        m_handle->release();
        m_handle = nullptr;
    }
    TVgc::systemFree(m_heldData);
    m_heldData = nullptr;
    m_heldLength = 0;
    TVgc::systemFree(m_url);
    m_url = nullptr;
    SwfDataBlock::replace(m_stream.blockSlot(), nullptr, 0);
}

void ScriptPlayer::freeJpegTables()
{
    if (!m_jpegTables)
        return;
    // The decoder's memory goes back through systemFree, so its destructor is called by hand; a
    // decoder given to setJpegTablesDecoder has to come from the matching allocator. The stream it
    // names is detached last.
    m_jpegTables->~JpegDecoder();
    TVgc::systemFree(m_jpegTables);
    m_jpegTables = nullptr;
    m_jpegTablesStream.attachBlock(nullptr, 0, 0);
}

void ScriptPlayer::freeDecompressor()
{
    SwfDecompressor::destroy(m_decompressor);
    m_decompressor = nullptr;
}

void ScriptPlayer::setResponseHeaders(HttpHeaders* headers)
{
    delete m_responseHeaders;
    m_responseHeaders = headers;
}

void ScriptPlayer::setTagHost(TagDispatchHost* host)
{
    m_tagHost = host;
    if (host)
        host->player()->registerTimeline(this);
}

void ScriptPlayer::setDebugId(const uint8_t* id)
{
    // Reads 16 bytes from id, so the caller must have that many.
    std::memcpy(m_debugId, id, sizeof m_debugId);
    m_hasDebugId = true;
}

void ScriptPlayer::setUrl(const char* url)
{
    TVgc::systemFree(m_url);
    m_url = url ? duplicateCString(url) : nullptr;
}

int32_t ScriptPlayer::apiVersionForSwf(int32_t swfVersion)
{
    constexpr int32_t kFirstVersioned = 10;
    constexpr int32_t kLastVersioned = 37;
    if (swfVersion < kFirstVersioned)
        return 0;
    // Version 10 gives 1 and 37 gives 28; 38 and above stay at 29.
    return swfVersion > kLastVersioned ? kLastVersioned - 8 : swfVersion - 9;
}

int32_t ScriptPlayer::swfVersion() const
{
    if (m_swfVersion)
        return m_swfVersion;
    if (m_rootObject) {
        const int32_t version = m_rootObject->swfVersion();
        // A root object of version 5 gives 0 here, not the default of 38.
        return version < 6 ? 0 : version;
    }
    return kDefaultSwfVersion;
}

// The walk starts at the movie itself, so its own version counts. A movie with neither a header
// version nor a root object reads as 38 and answers true.
bool ScriptPlayer::hasVersion8Ancestor() const
{
    for (const ScriptPlayer* movie = this; movie;) {
        if (movie->swfVersion() >= 8)
            return true;
        movie = movie->m_rootObject ? movie->m_rootObject->parentMovie() : nullptr;
    }
    return false;
}

ScriptPlayerHandle* ScriptPlayer::getHandle()
{
    if (!m_handle)
        m_handle = ScriptPlayerHandle::create(this);
    return m_handle;
}

bool ScriptPlayer::getMovieSize(int32_t& width, int32_t& height) const
{
    if (!m_headerParsed || m_loadError)
        return false;
    // The rectangle is in twentieths of a pixel and the division drops the remainder: a width of
    // 11010 gives 550.
    width = (m_frameRect.xmax - m_frameRect.xmin) / 20;
    height = (m_frameRect.ymax - m_frameRect.ymin) / 20;
    return true;
}

void ScriptPlayer::beginHeldData(int32_t mode)
{
    m_heldDataMode = mode;
    TVgc::systemFree(m_heldData);
    m_heldData = nullptr;
    m_heldLength = 0;
    m_completionDeferred = false;
}

void ScriptPlayer::releaseHeldData(bool replay)
{
    // Cleared first, or the loadComplete calls below would be deferred again.
    m_heldDataMode = 0;
    if (m_completionNotified)
        return;
    const int32_t version = m_player ? m_player->swfVersion() : swfVersion();
    if (!replay) {
        loadComplete(false, version);
        return;
    }
    if (m_heldData) {
        uint8_t* held = m_heldData;
        const int32_t length = m_heldLength;
        // The members are emptied before the replay, so that receiveBytes finds no held buffer
        // while it reads this one, which is freed afterwards.
        m_heldData = nullptr;
        m_heldLength = 0;
        receiveBytes(held, length, true);
        TVgc::systemFree(held);
    }
    // Follows the replay, since the held bytes may be what settles the payload kind that
    // loadComplete tests.
    if (m_completionDeferred) {
        m_completionDeferred = false;
        if (m_payloadKind == kDataUnknown)
            endOfStream();
        loadComplete(true, version);
    }
}

void ScriptPlayer::loadComplete(bool success, int32_t)
{
    // Failures are reported at once even during a hold, and so is a success while the player is
    // tearing down.
    if (success && m_heldDataMode == kHeldDataMode && !(m_player && m_player->life().tearingDown)) {
        m_completionDeferred = true;
        return;
    }
    // Set for failures as well, which keeps a later releaseHeldData from completing the load
    // twice.
    m_completionNotified = true;
    m_loadedComplete = success;
    if (success && m_player && m_payloadKind == kDataMovie)
        UpdateCheckLoader::run(*m_player);
}

} // namespace coreplayer
