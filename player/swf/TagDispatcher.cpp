/*
 * Takes one tag from a timeline's stream, offers it to the definition handlers and passes it to
 * the control step when they decline it. The checks that end or postpone the step run before the
 * header is read, so they leave the stream where it was. Failures raise the player's aborting
 * state, which is tested again once the tag has been handled.
 */
#include "player/swf/TagDispatcher.h"

#include "player/core/player/CorePlayer.h"
#include "player/swf/ControlTags.h"
#include "player/swf/DefinitionTags.h"
#include "player/swf/ScriptCodeTags.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer {

namespace {

bool isImagePayload(ScriptPlayer::LoadedDataKind kind)
{
    switch (kind) {
    case ScriptPlayer::kDataJpeg:
    case ScriptPlayer::kDataPng:
    case ScriptPlayer::kDataGif:
    case ScriptPlayer::kDataJpegXr:
    case ScriptPlayer::kDataAtf:
        return true;
    default:
        return false;
    }
}

} // namespace

int32_t TagDispatcher::processSwfTag(ScriptThread& thread)
{
    if (thread.flags() & ScriptThread::kEndReached)
        return kEnded;
    ScriptPlayer* movie = thread.movie();
    if (movie->contentBlocked())
        return kWaiting;
    CorePlayer* player = movie->player();
    const bool ready = movie->importsReady();
    // Read after importsReady(), so an abort raised during that call is answered as kAborting and
    // not as a wait.
    if (player->life().aborting)
        return kAborting;
    if (!ready && !(movie->requestFlags() & ScriptPlayer::kRequestStreamSound))
        return waitForData(thread);

    SwfStream& stream = thread.stream();
    const int code = stream.readTagHeader(thread.bytesLoaded(), nullptr);
    if (code == SwfStream::kTagBad) {
        player->setAborting(true);
        return kBadHeader;
    }
    if (code == SwfStream::kTagIncomplete)
        return answerIncompleteTag(thread);

    if (!DefinitionTags::handle(thread, code))
        passOn(thread, code);
    // A handler may leave part of the body unread; moving to tagEnd() puts the next call on the
    // next header regardless.
    stream.setPosition(stream.tagEnd());
    if (stream.error())
        player->setAborting(true);
    if (player->life().aborting) {
        thread.setLoadError(kAborting);
        return kAborting;
    }
    return thread.loadError();
}

int32_t TagDispatcher::waitForData(ScriptThread& thread)
{
    if (!thread.isPlaying())
        thread.setFlags(thread.flags() | ScriptThread::kWaitedWhileStopped);
    return kWaiting;
}

// An image wrapped as a movie ends with its last frame even while the bytes
// of a trailing tag are still on their way.
int32_t TagDispatcher::answerIncompleteTag(ScriptThread& thread)
{
    const ScriptPlayer* movie = thread.movie();
    // With 3 frames, currentFrame() 2 leaves 1 and ends the movie, while currentFrame() 1 leaves 2
    // and waits.
    if (movie->runsScript3() && isImagePayload(movie->payloadKind()) && thread.isPlaying()
        && thread.frameCount() - thread.currentFrame() < 2)
        return kEnded;
    return waitForData(thread);
}

void TagDispatcher::passOn(ScriptThread& thread, int32_t code)
{
    const ScriptPlayer* movie = thread.movie();
    const bool levelMovieOfLoader = movie->playToEndOnComplete() && !(movie->requestFlags() & ScriptPlayer::kRequestStreamSound);
    if (movie->playToEndOnComplete() && ScriptCodeTags::isCodeTag(code))
        ScriptCodeTags::noteAtDispatch(thread, code);
    // Code tags were noted above, so this return skips just the control step, and on the main
    // timeline alone.
    if (levelMovieOfLoader && thread.isMainTimeline())
        return;
    ControlTags::run(thread, code);
}

} // namespace coreplayer
