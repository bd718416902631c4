/*
 * Moves a timeline through its frames by dispatching tags until m_currentFrame reaches a target.
 * runToFrame goes forward only; seekToFrame checks the timeline's state, makes a missing root
 * object and hands exact seeks to seekThrough, rewinding first when the target lies behind.
 * advanceFrame is the regular step, and at the end of the timeline it loops or stops. play and
 * stop switch the playing flags and tell the video children, while gotoFrame stops first and then
 * seeks.
 */
#include <algorithm>
#include <string>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/CharacterPlacer.h"
#include "player/swf/ClipEvents.h"
#include "player/swf/PlaceInfo.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"
#include "player/swf/TagDispatchHost.h"
#include "player/swf/TagDispatcher.h"
#include "player/swf/TimelineRebuild.h"

namespace coreplayer {

namespace {

constexpr int kEndTag = 0;

} // namespace

void ScriptThread::resetFrameState()
{
    m_currentFrame = -1;
    m_frameLabel = nullptr;
    // kFramesSuppressed is left alone, so a timeline whose unloading has begun stays suppressed
    // through a reset.
    m_flags &= ~(kEndReached | kSkipNextAdvance | kSeeking);
    m_flags |= kLoop | kPlaying | kPlayingMirror;
}

void ScriptThread::resetPlayback()
{
    resetFrameState();
    m_bytesLoaded = 0;
    m_frameCount = 0;
    m_loadError = 0;
}

int32_t ScriptThread::runToFrame(int32_t frame)
{
    const CorePlayer* player = m_movie ? m_movie->player() : nullptr;
    if (player && player->life().aborting)
        return TagDispatcher::kAborting;
    // A target at or behind the current frame reads no tags; going back takes an exact seek.
    if (m_currentFrame >= frame)
        return TagDispatcher::kHandled;
    int32_t result = TagDispatcher::kHandled;
    while (result == TagDispatcher::kHandled && m_currentFrame < frame)
        result = TagDispatcher::processSwfTag(*this);
    if (result == TagDispatcher::kWaiting && (m_flags & kWaitedWhileStopped))
        m_waitedFrame = frame;
    return result;
}

int32_t ScriptThread::seekToFrame(int32_t frame, bool exact)
{
    if (m_loadError)
        return m_loadError;
    if (!m_movie || !m_movie->player())
        return kNoMovie;
    if (isMainTimeline() && !m_movie->headerParsed())
        return TagDispatcher::kWaiting;
    if (isMainTimeline() && m_movie->playToEndOnComplete() && !(m_movie->requestFlags() & ScriptPlayer::kRequestStreamSound))
        return TagDispatcher::kHandled;
    if (m_flags & kFramesSuppressed)
        return TagDispatcher::kHandled;
    // The root object is made on the first seek that gets this far, before any tag runs; later
    // seeks find the node set.
    if (!m_displayNode && !makeRootObject())
        return kNoRootObject;
    if (!exact)
        return runToFrame(frame);
    if (frame >= m_currentFrame)
        return seekThrough(frame);
    // From frame 7 back to 3, the rewind sets frame -1, the tags up to frame 2 run as seeking and
    // frame 3 runs normally. The rebuild is made before the rewind and finished after the replay,
    // since it holds the placed objects aside in between.
    TimelineRebuild rebuild(m_displayList, m_displayNode);
    rewindForReplay();
    const int32_t result = seekThrough(frame);
    rebuild.finish();
    return result;
}

int32_t ScriptThread::seekStreamFrame(int32_t frame)
{
    if (m_displayNode || !m_movie || !(m_movie->requestFlags() & ScriptPlayer::kRequestStreamSound))
        return seekToFrame(frame, true);
    if (m_loadError)
        return m_loadError;
    if (frame < m_currentFrame)
        rewindForReplay();
    return seekThrough(frame);
}

int32_t ScriptThread::seekThrough(int32_t frame)
{
    m_flags |= kSeeking;
    markStreamResync();
    // For frame 0 this asks for frame -1, which counts as reached, so no tag runs as seeking.
    runToFrame(frame - 1);
    m_flags &= ~kSeeking;
    return runToFrame(frame);
}

void ScriptThread::rewindForReplay()
{
    m_stream.setPosition(m_firstTagPosition);
    m_stream.clearError();
    m_stream.resetBits();
    m_currentFrame = -1;
    m_frameLabel = nullptr;
    // The playing and looping flags keep their values here, whereas resetFrameState sets them.
    m_flags &= ~kEndReached;
}

bool ScriptThread::makeRootObject()
{
    TagDispatchHost* host = m_movie->tagHost();
    if (!m_displayList || !host)
        return false;
    SCharacter* record = m_movie->timelineRootCharacter();
    PlaceInfo info;
    MATRIX::setIdentity(info.matrix, m_movie->player());
    info.flags = PlaceInfo::kHasCharacter;
    info.character = record;
    info.depth = m_level;
    if (m_movie->runsScript3()) {
        const std::string name = "root" + std::to_string(host->player()->nextRootNumber());
        info.name = m_movie->player()->internAtom(name.c_str());
    }
    SObject* node = CharacterPlacer::placeCharacter(m_movie->player(), m_displayList->rootNode(), info);
    if (!node)
        return false;
    setDisplayNode(node);
    m_flags |= kOwnRoot;
    if (m_movie->runsScript3())
        node->setFlags(SObject::kMovieRootOfScriptMovie);
    node->setThread(this);
    return true;
}

void ScriptThread::advanceFrame(int32_t frames)
{
    // One call uses up the skip, and that call sends no enter-frame event either.
    if (m_flags & kSkipNextAdvance) {
        m_flags &= ~kSkipNextAdvance;
        return;
    }
    if (m_flags & kFramesSuppressed)
        return;
    // Stopped timelines get this event too. A state frame it leads to stops the timeline, so the
    // playing flag is tested only afterwards.
    handleClipEvent(ClipEvents::kEnterFrame, 0, false, 0, nullptr);
    if (!isPlaying())
        return;
    int32_t target = m_currentFrame + frames;
    // With frame 4 current, 3 frames asked for and 5 loaded, the target is 5, not 7.
    if (isMainTimeline())
        target = std::min(target, m_movie->framesLoaded());
    const int32_t result = seekToFrame(target, false);
    if (result == TagDispatcher::kEnded) {
        endStreamSound();
        // A timeline that ended on frame 0 has no earlier frame to loop to, so it stops playing
        // even with kLoop set.
        if ((m_flags & kLoop) && m_currentFrame != 0)
            seekToFrame(0, true);
        else
            m_flags &= ~kPlaying;
    } else if (result < 0) {
        stopStreamSound();
        m_flags &= ~kPlaying;
    }
}

void ScriptThread::play(bool rewindAtEnd)
{
    markStreamResync();
    // With 10 frames the last one is 9. gotoFrame clears the playing flags, so they must be set
    // after it.
    if (!(m_flags & kLoop) && rewindAtEnd && m_currentFrame >= m_frameCount - 1)
        gotoFrame(0);
    m_flags |= kPlaying | kPlayingMirror;
    notifyVideoChildren(true);
}

void ScriptThread::stop()
{
    m_flags &= ~(kPlaying | kPlayingMirror);
    stopStreamSound();
    notifyVideoChildren(false);
}

void ScriptThread::notifyVideoChildren(bool started)
{
    TagDispatchHost* host = m_movie ? m_movie->tagHost() : nullptr;
    if (!m_displayNode || !host)
        return;
    auto showsCodedVideo = [](const SObject* node) {
        const SCharacter* record = node->character();
        return record && record->kind == SCharacter::kVideo && record->video.codecId != 0;
    };
    if (showsCodedVideo(m_displayNode))
        host->videoPlaybackChanged(m_displayNode, started);
    for (SObject* child = m_displayNode->firstChild(); child; child = child->nextSibling()) {
        if (showsCodedVideo(child))
            host->videoPlaybackChanged(child, started);
    }
}

void ScriptThread::gotoFrame(int32_t frame)
{
    stop();
    // A negative frame becomes 0. The timeline stays stopped on its target until play is called.
    seekToFrame(std::max(frame, 0), true);
}

int32_t ScriptThread::tagListLength(const uint8_t* data, int32_t length) const
{
    SwfStream list;
    list.attachRaw(data, 0, length);
    for (;;) {
        const int code = list.readTagHeader(length, nullptr);
        if (code == SwfStream::kTagBad) {
            m_movie->player()->setAborting(true);
            return 0;
        }
        if (code == SwfStream::kTagIncomplete)
            return 0;
        // Stepping past the tag before the test counts the End tag itself: 6 bytes of tags and a
        // 2-byte End give 8.
        list.setPosition(list.tagEnd());
        if (code == kEndTag)
            return list.position();
    }
}

} // namespace coreplayer
