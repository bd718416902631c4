/*
 * Holds a stream's messages in one queue per kind and decides when enough has gathered to play.
 * push() filters and appends, and ends buffering once the length suffices; enterBuffering() starts
 * it again when playback runs dry. Both leave time marks that takeStatus() later collects and
 * clears, so events are reported by polling. One plain mutex guards the state, so an owner method
 * called under it must not come back into a public method here, and the methods ending in Locked
 * expect it to be held.
 */
#include "player/net/stream/PlaybackBuffer.h"

#include <algorithm>

#include "player/net/rtmp/MediaMessage.h"

namespace coreplayer {

namespace {

constexpr uint8_t kKeyFrame = 1;

} // namespace

// The owner is asked for the time at once, so it must be able to answer while this is built.
// Counting from now makes the first status wait a full poll interval.
PlaybackBuffer::PlaybackBuffer(PlaybackBufferOwner& owner) : m_owner(owner), m_lastStatusPoll(owner.nowMs()) {}

// The owner is going too: nothing is handed to it.
PlaybackBuffer::~PlaybackBuffer()
{
    std::lock_guard<std::mutex> hold(m_lock);
    releaseChannels(false);
}

// ---- Insertion ----------------------------------------------------------------------

bool PlaybackBuffer::push(MediaMessage* message, bool forced)
{
    // The message belongs to the buffer from here on, even when it is refused and released, so the
    // caller must not use it after either result.
    if (!message)
        return false;
    message->next = nullptr;
    std::lock_guard<std::mutex> hold(m_lock);
    if (!accepts(*message, forced)) {
        message->release();
        return false;
    }
    m_forward[size_t(message->kind())].append(message);
    // Tested after the append so that the new message counts, and under the lock so that no other
    // thread can take and release it meanwhile.
    if (full(*message)) {
        m_buffering = false;
        m_fullTime = m_owner.nowMs();
        m_owner.startAudioOutput();
    }
    return true;
}

bool PlaybackBuffer::accepts(const MediaMessage& message, bool forced)
{
    const bool progressive = m_owner.progressiveDownload();
    if (!forced) {
        // Without a hold, any buffer time above 0 lets messages in. Under a hold only those
        // sharing the last video timestamp pass: after video at 4000, one stamped 4000 may still
        // enter and one at 4040 is refused.
        if (!m_owner.holdIncoming()) {
            if (m_bufferTime == 0)
                return false;
        } else if (m_bufferTime == 0 || progressive || m_lastVideoKeyTimestamp == kNone ||
                   message.timestamp() != m_lastVideoKeyTimestamp) {
            return false;
        }
    }
    const int32_t kind = message.kind();
    // A buffer that can seek inside itself keeps each channel in time
    // order and a repeated message once.
    const MediaMessage* tail = m_forward[size_t(kind)].tail();
    // With a tail at 2000, a message at 1960 is refused, and one at 2000 is refused only if its
    // bytes match. Sizes are compared first, so the byte comparison stays inside both bodies.
    if (tail && m_owner.inBufferSeekPossible()) {
        if (message.timestamp() < tail->timestamp())
            return false;
        if (message.timestamp() == tail->timestamp() && message.dataSize() == tail->dataSize() &&
            std::equal(message.data(), message.data() + message.dataSize(), tail->data()))
            return false;
    }
    // Recorded before the checks below, so video turned away for want of a keyframe still moves
    // these times.
    if (!forced && !progressive) {
        if (kind == kMessageKindVideo) {
            if (!isTimeOneCommandFrame(message)) {
                m_lastVideoTimestamp = message.timestamp();
                m_lastVideoKeyTimestamp = message.timestamp();
            }
        } else if (m_lastVideoKeyTimestamp == kNone) {
            // Until video has been seen, the other channels' timestamps stand in for it.
            m_lastVideoTimestamp = message.timestamp();
        }
    }
    if (kind == kMessageKindAudio) {
        // An empty audio message marks a discontinuity for the decoder.
        return !m_owner.noSound() &&
               (message.dataSize() == 0 || m_owner.soundFormatSupported(message.data()[0] & 0xf0));
    }
    // After a reset, frames that build on earlier ones are useless until a keyframe comes. Command
    // frames pass without ending the wait, and this holds for forced messages too.
    if (kind == kMessageKindVideo && message.dataSize() != 0 && m_waitForKeyframe) {
        const uint8_t frame = videoFrameType(message);
        if (frame == kKeyFrame) {
            m_waitForKeyframe = false;
            return true;
        }
        return frame == kCommandFrame;
    }
    return true;
}

// Appends without the checks of push() and without ending a buffering phase.
void PlaybackBuffer::pushData(MediaMessage* message)
{
    if (!message)
        return;
    message->next = nullptr;
    std::lock_guard<std::mutex> hold(m_lock);
    m_forward[size_t(message->kind())].append(message);
}

// The caller owns the message it gets and must release it or pass it on.
MediaMessage* PlaybackBuffer::popHead(int32_t channel)
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_forward[size_t(channel)].takeHead();
}

// The message stays the buffer's own, so the pointer is good only until the channel is popped or
// reset.
const MediaMessage* PlaybackBuffer::head(int32_t channel)
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_forward[size_t(channel)].head();
}

// ---- Filling and running dry ----------------------------------------------------------

bool PlaybackBuffer::full(const MediaMessage& pushed)
{
    if (!m_buffering)
        return false;
    if (m_endOfStream)
        return true;
    // A buffer time of 2000 is met at a length of 2000, not at 1999. A buffer time of 0 is met by
    // the first accepted message.
    const uint32_t length = lengthLocked(true);
    return length >= m_bufferTime || (isEmptyAudio(pushed) && length >= kEmptyAudioFill && !m_playCalled);
}

void PlaybackBuffer::enterBuffering()
{
    uint32_t raiseTo = 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_buffering || m_owner.zeroBufferMode())
            return;
        // The first time playback runs dry asks for a smaller or larger minimum than later ones,
        // by its own constant. The buffer time is only ever raised to it, so a longer one stays.
        const uint32_t minimum = m_rebuffers++ == 0 ? kFirstRebufferMs : kLaterRebufferMs;
        if (m_bufferTime < minimum)
            raiseTo = minimum;
    }
    // The stream's own change stores the new time here, under the lock.
    if (raiseTo)
        m_owner.raiseBufferTime(raiseTo);
    std::lock_guard<std::mutex> hold(m_lock);
    // Running dry is reported only after a full buffer has been reported, so script does not hear
    // of an empty buffer it never knew to be full.
    if (m_fullAnnounced)
        m_emptyTime = m_owner.nowMs();
    // Without sound the buffer's own clock drives the time, so it is stopped and the owner holds
    // the present time until startClock() runs again.
    if (!m_owner.hasSound()) {
        m_clockStart = kNone;
        m_clockAdvance = 0;
        m_owner.holdCurrentTime();
    }
    m_buffering = true;
}

bool PlaybackBuffer::takeStatus(StatusDue& due)
{
    std::lock_guard<std::mutex> hold(m_lock);
    const uint32_t now = m_owner.nowMs();
    // Too soon after the last poll, nothing is cleared and the marks wait for the next one.
    if (now - m_lastStatusPoll < kStatusPollMs)
        return false;
    m_lastStatusPoll = now;
    due.empty = m_emptyTime != kNone;
    due.full = m_fullTime != kNone;
    // An unset time is the largest, so never the earlier.
    due.emptyFirst = m_emptyTime < m_fullTime;
    if (due.full)
        m_fullAnnounced = true;
    due.flush = m_pendingFlush;
    m_pendingFlush = false;
    m_emptyTime = kNone;
    m_fullTime = kNone;
    due.seek = m_pendingSeek;
    due.seekTime = m_seekTime;
    due.playStart = m_pendingPlayStart;
    // Unlike the marks around it, this is a lasting state and is not cleared by being read.
    due.serverStopped = m_serverStopped;
    m_pendingSeek = false;
    m_pendingPlayStart = false;
    return true;
}

void PlaybackBuffer::raiseSeek(uint32_t time)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_pendingSeek = true;
    m_pendingPlayStart = true;
    m_seekTime = time;
}

void PlaybackBuffer::setServerStopped(bool stopped)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_serverStopped = stopped;
}

void PlaybackBuffer::markEndOfStream()
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Only the change to the ended state asks for a flush; repeated calls add none until
    // clearEndOfStream() or a full reset.
    if (!m_endOfStream)
        m_pendingFlush = true;
    m_endOfStream = true;
}

void PlaybackBuffer::clearEndOfStream()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_endOfStream = false;
}

void PlaybackBuffer::reset(bool keepStreamHold, bool keepData)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_fullAnnounced = false;
    m_clockStart = kNone;
    m_clockAdvance = 0;
    // Keeping the data means a move inside the buffer. If it was playing, it counts as full again
    // so that this is announced, except while paused; if it was still buffering, a later push()
    // marks it full.
    if (keepData) {
        if (keepStreamHold) {
            m_pendingFlush = true;
            return;
        }
        if (!m_buffering) {
            m_emptyTime = kNone;
            if (!m_owner.paused())
                m_fullTime = m_owner.nowMs();
            if (m_owner.inBufferSeekPossible() && m_owner.paused())
                m_pendingFlush = true;
        }
        return;
    }
    // From here the buffer starts over empty. The buffer time, the count of rebuffers and a raised
    // seek are left alone, so a seek is still reported after the reset it caused.
    m_lastVideoKeyTimestamp = kNone;
    m_waitForKeyframe = true;
    m_owner.setHoldIncoming(keepStreamHold);
    m_emptyTime = kNone;
    m_fullTime = kNone;
    m_buffering = true;
    m_endOfStream = false;
    m_pendingFlush = false;
    m_owner.validateOverrideTime();
    releaseChannels(m_owner.keepsAvcConfiguration());
}

// Needs m_lock held. Each message is either released or handed to the owner, which then has charge
// of it.
void PlaybackBuffer::releaseChannels(bool keepAvc)
{
    for (int32_t kind = 0; kind < kChannels; ++kind) {
        while (MediaMessage* message = m_forward[size_t(kind)].takeHead()) {
            // Each header met replaces the one kept before it.
            if (keepAvc && kind == kMessageKindVideo && isAvcPacket(*message, kAvcSequenceHeader))
                m_owner.keepAvcConfiguration(message);
            else
                message->release();
        }
    }
}

// ---- Measures -------------------------------------------------------------------------

uint32_t PlaybackBuffer::bufferLength(bool includePlayhead)
{
    std::lock_guard<std::mutex> hold(m_lock);
    return lengthLocked(includePlayhead);
}

uint32_t PlaybackBuffer::lengthLocked(bool includePlayhead) const
{
    const ChannelExtent extent = channelExtent(m_forward);
    uint32_t first = extent.first;
    uint32_t end = extent.last;
    if (includePlayhead && !m_owner.playStopped()) {
        const uint32_t now = m_owner.currentTimeMs();
        const uint32_t target = std::max(m_owner.lastAudioFed(), m_owner.lastVideoFed());
        if (now != kNone && now < first)
            first = now;
        // With messages from 5000 to 5400, decoders fed up to 5600 and the playhead at 4900, the
        // length runs from 4900 to 5600. Had the decoders reached only 4800, it would run from
        // 4900 to 5400.
        if (!extent.any || extent.last < target) {
            // What the decoders were handed still plays.
            if (!extent.any && first >= target)
                return 0;
            return extentLength(first, target);
        }
    }
    return extent.any ? extentLength(first, end) : 0;
}

double PlaybackBuffer::channelBytes(int32_t channel)
{
    std::lock_guard<std::mutex> hold(m_lock);
    return channelPayloadBytes(m_forward[size_t(channel)]);
}

double PlaybackBuffer::channelDuration(int32_t channel)
{
    std::lock_guard<std::mutex> hold(m_lock);
    return channelSpan(m_forward[size_t(channel)]);
}

// Data messages are left out, and the result is 0 when neither audio nor video is queued.
uint32_t PlaybackBuffer::lastBufferedTime()
{
    std::lock_guard<std::mutex> hold(m_lock);
    uint32_t last = 0;
    for (int32_t kind : {kMessageKindAudio, kMessageKindVideo}) {
        if (const MediaMessage* tail = m_forward[size_t(kind)].tail())
            last = std::max(last, tail->timestamp());
    }
    return last;
}

// ---- The clock without sound ------------------------------------------------------------

void PlaybackBuffer::startClock(uint32_t advance)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_clockStart = m_owner.nowMs();
    m_clockAdvance = advance;
}

uint32_t PlaybackBuffer::timeSinceClockStart()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return sinceClockStartLocked();
}

bool PlaybackBuffer::clockStarted()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_clockStart != kNone;
}

uint32_t PlaybackBuffer::sinceClockStartLocked() const
{
    if (m_clockStart == kNone)
        return m_clockAdvance;
    // The difference is taken as signed so that a time slightly before the start counts as 0 and
    // not as a huge span. Started with 3000, the clock reads 3250 after 250 ms.
    const int32_t since = int32_t(m_owner.nowMs() - m_clockStart);
    return m_clockAdvance + uint32_t(std::max(since, 0));
}

uint32_t PlaybackBuffer::streamTime()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_owner.hasSound() && m_clockStart != kNone) {
        // Asking for the time is also what makes it catch up: each call may add one extra
        // millisecond, so how fast the surplus shrinks depends on being called often enough.
        const uint32_t limit = m_owner.bufferTimeLimitMs();
        if (limit != 0 && lengthLocked(true) > limit) {
            // An interval of 0 still advances once a millisecond at most.
            const uint32_t interval = std::max(catchUpIntervalLocked(), 1u);
            const uint32_t now = m_owner.nowMs();
            if (now - m_catchUpTime >= interval) {
                ++m_clockAdvance;
                m_catchUpTime = now;
            }
        }
    }
    // The sound channel's clock comes with the channel; a stream without
    // one runs on its own clock once started.
    if (m_clockStart == kNone || m_owner.hasSound())
        return m_owner.streamClockMs();
    return sinceClockStartLocked();
}

uint32_t PlaybackBuffer::catchUpInterval()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return catchUpIntervalLocked();
}

// Only generated data and live play catch up: a recorded stream that was
// played keeps its time.
uint32_t PlaybackBuffer::catchUpIntervalLocked() const
{
    if (!m_owner.generatesData() && (m_playCalled || m_owner.progressiveDownload()))
        return 0;
    const int64_t limit = m_owner.bufferTimeLimitMs();
    const int64_t length = lengthLocked(true);
    if (limit == 0 || length < limit)
        return 0;
    // With a limit of 3000 and a buffer time of 1000 the slack is 2000. A length of 4000 is 1000
    // over and gives 64, 6000 gives 32, and 8000, more than twice the slack over, gives 16, the
    // fastest. A buffer time above the limit makes the slack 0.
    const int64_t slack = std::max<int64_t>(limit - int64_t(m_bufferTime), 0);
    const int64_t over = length - limit;
    if (over > 2 * slack)
        return 16;
    return over > slack ? 32 : 64;
}

// ---- Settings and state ----------------------------------------------------------------

void PlaybackBuffer::setBufferTime(uint32_t ms)
{
    // Only stores the value. A shorter time does not end buffering by itself, as the test is made
    // at the next accepted push().
    std::lock_guard<std::mutex> hold(m_lock);
    m_bufferTime = ms;
}

uint32_t PlaybackBuffer::bufferTime()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_bufferTime;
}

bool PlaybackBuffer::buffering()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_buffering;
}

bool PlaybackBuffer::endOfStream()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_endOfStream;
}

bool PlaybackBuffer::pendingFlush()
{
    // Looks without clearing, so takeStatus() still reports the flush.
    std::lock_guard<std::mutex> hold(m_lock);
    return m_pendingFlush;
}

bool PlaybackBuffer::waitForKeyframe()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_waitForKeyframe;
}

uint32_t PlaybackBuffer::emptyTime()
{
    // Holds kNone when nothing waits to be reported, which includes the time after takeStatus()
    // has collected it.
    std::lock_guard<std::mutex> hold(m_lock);
    return m_emptyTime;
}

uint32_t PlaybackBuffer::fullTime()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_fullTime;
}

uint32_t PlaybackBuffer::lastVideoTimestamp()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_lastVideoTimestamp;
}

uint32_t PlaybackBuffer::lastVideoKeyTimestamp()
{
    // Despite the name, this follows any unforced video outside progressive download, keyframe or
    // not, except the command frames that accepts() skips. A full reset sets it back to kNone.
    std::lock_guard<std::mutex> hold(m_lock);
    return m_lastVideoKeyTimestamp;
}

} // namespace coreplayer
