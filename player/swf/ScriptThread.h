#pragma once

// A timeline: the stream that reads its tags and the movie it belongs to.
// The frame machinery (play, seek, frame scripts) arrives with the timelines;
// a movie is the timeline of its own main frames.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "player/core/util/HashTable.h"
#include "player/media/SoundXform.h"
#include "player/swf/StreamSoundState.h"
#include "player/swf/SwfStream.h"
#include "vm/gc/GCFinalizedObject.h"

namespace coreplayer {

class ActionList;
class ClipActionList;
class InitObject;
class MediaMessage;
class StreamSpeaker;
class DisplayList;
class SObject;
class CorePlayer;
class TimelineScriptObject;
class SceneInfo;
struct CSoundChannel;
class ScriptClipObject;
class ScriptObject;
class ScriptPlayer;
struct SCharacter;

class ScriptThread : public TVgc::GCFinalizedObject {
public:
    enum Flags : uint32_t {
        kLoop = 0x01,
        kPlaying = 0x02,
        kPlayingMirror = 0x04,
        // The Load clip event went out when its clip actions were installed.
        kLoadSent = 0x08,
        kEndReached = 0x10,
        kSkipNextAdvance = 0x20,
        kSeeking = 0x40,
        kFramesSuppressed = 0x200,
        // Unloading stops the timeline's frames for good.
        kUnloadStarted = kFramesSuppressed,
        kOwnRoot = 0x800,
        // The older engine holds the node until its unload work is done.
        kUnloadMustWait = 0x1000,
        kWaitedWhileStopped = 0x2000,
    };
    // seekToFrame's answers besides the dispatcher's.
    static constexpr int32_t kNoRootObject = -2;
    static constexpr int32_t kNoMovie = -3;

    ScriptThread();
    // A timeline the sweep frees leaves its player's registries.
    ~ScriptThread() override;

    SwfStream& stream() { return m_stream; }
    const SwfStream& stream() const { return m_stream; }

    ScriptPlayer* movie() const { return m_movie; }
    void attachToMovie(ScriptPlayer* movie) { m_movie = movie; }
    // The nearest enclosing movie not loaded for a script Loader; searched
    // after the movie for exports.
    ScriptPlayer* hostMovie() const { return m_hostMovie; }
    void setHostMovie(ScriptPlayer* movie) { m_hostMovie = movie; }
    // The older engine's object of this timeline, held by a counted
    // reference; null until it is asked for.
    ScriptClipObject* clipObject() const { return m_clipObject; }
    void setClipObject(ScriptClipObject* object);
    // The clip loader whose load filled this timeline, held by a counted
    // reference until its listeners hear that the first frame ran; null
    // when none waits.
    ScriptObject* loadListener() const { return m_loadListener; }
    void setLoadListener(ScriptObject* loader);
    // Whether the loader's listeners heard of the first frame.
    bool loadInitialised() const { return m_loadInitialised; }
    void markLoadInitialised() { m_loadInitialised = true; }
    // Where the timeline's bytes start in its movie's file.
    int32_t fileOffset() const { return m_fileOffset; }
    void setFileOffset(int32_t offset) { m_fileOffset = offset; }
    uint32_t flags() const { return m_flags; }
    void setFlags(uint32_t flags) { m_flags = flags; }

    // The stream back at the timeline's first tag, its error and bits cleared.
    void resetTimeline();
    void setFirstTagPosition(int32_t position) { m_firstTagPosition = position; }
    int32_t firstTagPosition() const { return m_firstTagPosition; }

    // The valid bytes of the timeline's data: what has arrived of a loading
    // movie, the body of a sprite.
    int32_t bytesLoaded() const { return m_bytesLoaded.load(std::memory_order_acquire); }
    void setBytesLoaded(int32_t count) { m_bytesLoaded.store(count, std::memory_order_release); }
    int16_t loadError() const { return m_loadError; }
    void setLoadError(int16_t error) { m_loadError = error; }
    int32_t frameCount() const { return m_frameCount; }
    void setFrameCount(int32_t count) { m_frameCount = count; }
    int32_t currentFrame() const { return m_currentFrame; }
    void setCurrentFrame(int32_t frame) { m_currentFrame = frame; }
    bool isPlaying() const { return m_flags & kPlaying; }
    int32_t waitedFrame() const { return m_waitedFrame; }
    // The current frame's label, in place in the data; null when none.
    const char* frameLabel() const { return m_frameLabel; }
    void setFrameLabel(const char* label) { m_frameLabel = label; }
    // The depth of the display object, or the level of a level movie.
    int32_t level() const { return m_level; }
    void setLevel(int32_t level) { m_level = level; }

    // ---- Frames (ScriptThreadFrames.cpp) -----------------------------------------

    // Back to frame -1, playing and looping.
    void resetFrameState();
    // As resetFrameState, and without data.
    void resetPlayback();
    // Dispatches tags until the frame's end has been handled; the
    // dispatcher's last answer (0 once there).
    int32_t runToFrame(int32_t frame);
    // exact: replayed from the first frame when going back, and frames
    // before the target run as seeking (no frame actions, no sounds).
    int32_t seekToFrame(int32_t frame, bool exact);
    // The exact seek of a sound file's streaming level, which places
    // nothing and so has no root object: its frames hold stream blocks.
    int32_t seekStreamFrame(int32_t frame);
    // The frame loop's step of n frames.
    void advanceFrame(int32_t frames);
    // Tells the video players of the display node and its direct children
    // that show a coded video stream.
    void notifyVideoChildren(bool started);
    void play(bool rewindAtEnd);
    void stop();
    void gotoFrame(int32_t frame);
    // Where a walk over the timeline's FrameLabel tags has got to.
    struct FrameLabelScan {
        // -1: at the first tag.
        int32_t position = -1;
        int32_t frame = 0;
    };
    // The next label of the walk, its text in place in the data, and its
    // frame; false at the end of the tags or of the arrived data, and after
    // a broken tag header, which aborts the player.
    bool nextFrameLabel(FrameLabelScan& scan, const char*& label, int32_t& frame) const;
    // The frame of the first label with the name at or after fromFrame, -1
    // when the arrived data ends first.
    int32_t findFrameLabel(const char* name, int32_t fromFrame) const;
    // The first label of the frame; null when it has none.
    const char* labelOfFrame(int32_t frame) const;
    // The offset just past the first End tag of an embedded tag list; 0 when
    // the list holds none, and after a bad header, which aborts the player.
    int32_t tagListLength(const uint8_t* data, int32_t length) const;

    // ---- Clip events (ScriptThreadEvents.cpp) -----------------------------------

    // Runs the timeline's clip actions for the event, goes to a button-style
    // state frame and queues the script handler; whether a handler was queued.
    bool handleClipEvent(uint32_t event, int32_t eventArg, bool upState, int32_t eventArg2, ActionList* actionList);
    uint32_t clipEventMask() const { return m_clipEventMask; }

    // A movie is the timeline of its own main frames.
    bool isMainTimeline() const { return m_movie == reinterpret_cast<const ScriptPlayer*>(this); }
    // The node the timeline runs (a sprite instance, a movie's root).
    SObject* displayNode() const { return m_displayNode; }
    void setDisplayNode(SObject* node);
    DisplayList* displayList() const { return m_displayList; }
    void setDisplayList(DisplayList* list);
    // A sprite timeline's end: its stream lets its bytes go and its node is
    // forgotten; the collector frees the rest.
    void destroySpriteTimeline();
    bool timelineDestroyed() const { return m_timelineDestroyed; }

    // The older engine's object of the timeline, and the clip-action list of
    // a sprite placed with clip actions; null when none.
    TimelineScriptObject* scriptObject() const { return m_scriptObject; }
    void setScriptObject(TimelineScriptObject* object) { m_scriptObject = object; }
    ClipActionList* clipActions() const { return m_clipActions; }
    void setClipActions(ClipActionList* list) { m_clipActions = list; }
    // The placement's clip-action bytes the list was built from, in the
    // movie's image: a movie loaded in the clip's place takes them over.
    struct ClipActionBytes {
        const uint8_t* data = nullptr;
        int32_t length = 0;
        int32_t filePosition = 0;
    };
    const ClipActionBytes& clipActionBytes() const { return m_clipActionBytes; }
    void setClipActionBytes(const ClipActionBytes& bytes) { m_clipActionBytes = bytes; }
    // The init object whose variables the new instance takes; applying it
    // copies them and lets it go.
    InitObject* initObject() const { return m_initObject; }
    void setInitObject(InitObject* object) { m_initObject = object; }
    void applyInitObject();

    // The index of the timeline's entry in its player's registry; 0 also
    // when not registered.
    int32_t registryIndex() const { return m_registryIndex; }
    void setRegistryIndex(int32_t index) { m_registryIndex = index; }
    void setRegistryPlayer(CorePlayer* player) { m_registryPlayer = player; }
    CorePlayer* registryPlayer() const { return m_registryPlayer; }

    // The scenes and frame labels the movie declares; null when none.
    SceneInfo* sceneInfo() const { return m_sceneInfo; }
    void setSceneInfo(SceneInfo* info);

    // Code tags: where the current frame's first pending one starts (-1
    // none), and the body starts of those handed over, so that a rewind
    // hands nothing twice.
    int32_t codeTagStart() const { return m_codeTagStart; }
    void setCodeTagStart(int32_t position) { m_codeTagStart = position; }
    bool codeTagDone(int32_t bodyStart) const;
    void markCodeTagDone(int32_t bodyStart);

    // The export of the movie, then of the host movie.
    SCharacter* findExport(const char* name) const;

    // The timeline's streaming-sound state, made on first use.
    StreamSoundState* streamSoundState();
    // Null while none was made.
    const StreamSoundState* existingStreamSoundState() const { return m_streamSound.get(); }

    // ---- Live audio (ScriptThreadLiveAudio.cpp) ---------------------------------

    // A live stream's message played through this timeline, taken: the
    // playout is kept while the same source feeds it, and another source
    // gets a new one. Runs on the thread that delivers the messages (a
    // microphone's capture thread).
    void attachAudio(MediaMessage* message, const void* source);
    void detachAudio();
    bool playsAudioOf(const void* source);
    // The sound transform the playout applies, taken on the main thread,
    // whose display list the delivering thread may not read: the display
    // object's and its parents' transforms and the player's; none while
    // the timeline has no display object.
    void refreshAudioTransform();
    // Null while nothing plays.
    StreamSpeaker* audioPlayout();

    // ---- Streaming sound (ScriptThreadSound.cpp) --------------------------------

    // SoundStreamHead and SoundStreamHead2: the stream's format.
    void readStreamHead();
    // SoundStreamBlock met by the timeline while no channel plays: the
    // stream starts on a channel fed by the pump from this block on.
    void startStreamSound();
    // The channel stops and the timeline leaves the player's streaming
    // timelines; a movie's own timeline then waits for data before its
    // pump serves again.
    void stopStreamSound();
    // The timeline passed its last frame: the stream stops as in
    // stopStreamSound, ending by itself for the Sound it plays for.
    void endStreamSound();
    // The channel stops as in stopStreamSound, the tags its pump passed
    // are dropped and the playback flags go back to their first value.
    void resetStreamSound();
    // On the player's thread: the sounds the pump defined and started on
    // its way ahead of the timeline, in the order it passed them.
    void runPassedStreamTags();
    // The channel's source, on the mixer's thread: the tags from where it
    // got to up to the next frame end, blocks fed to the channel and sounds
    // to start on the way noted for the player; false when it has nothing
    // more for now.
    bool pumpStreamSound(CSoundChannel& channel);

    // While its movie waits for an import, the actions queued for the
    // timeline wait here: the player's frame, init, load and early lists
    // each have a list of their own (made on first use).
    enum HeldList : int32_t { kHeldFrame = 0, kHeldInit = 1, kHeldLoad = 2, kHeldEarly = 3, kHeldListCount = 4 };
    // The timeline's blocks move from the player's lists to the hold; the
    // head of the frame list stays while the player runs actions.
    void holdQueuedActions();
    // The held blocks go back to the ends of the player's lists.
    void releaseHeldActions();
    ActionList* heldActions(HeldList which) const { return m_importHold[which]; }

protected:
    SwfStream m_stream;
    ScriptPlayer* m_movie = nullptr;
    ScriptPlayer* m_hostMovie = nullptr;
    ScriptClipObject* m_clipObject = nullptr;
    ScriptObject* m_loadListener = nullptr;
    bool m_loadInitialised = false;
    int32_t m_fileOffset = 0;
    int32_t m_firstTagPosition = 0;
    // A new timeline's stream starts resynchronised.
    uint32_t m_flags = 0;
    int16_t m_loadError = 0;
    // Raised by the player's thread after the bytes are in; the streaming
    // sound's pump reads it on the mixer's.
    std::atomic<int32_t> m_bytesLoaded{0};
    int32_t m_frameCount = 0;
    int32_t m_currentFrame = -1;
    SObject* m_displayNode = nullptr;
    DisplayList* m_displayList = nullptr;
    bool m_timelineDestroyed = false;
    SceneInfo* m_sceneInfo = nullptr;
    int32_t m_registryIndex = 0;
    // Not a collector object: safe to reach while the sweep frees this one.
    CorePlayer* m_registryPlayer = nullptr;
    int32_t m_waitedFrame = 0;
    int32_t m_level = 0;
    const char* m_frameLabel = nullptr;
    TimelineScriptObject* m_scriptObject = nullptr;
    ClipActionList* m_clipActions = nullptr;
    ClipActionBytes m_clipActionBytes;
    InitObject* m_initObject = nullptr;
    uint32_t m_clipEventMask = 0;
    int32_t m_codeTagStart = -1;
    HashTable m_codeTagsDone;
    std::unique_ptr<StreamSoundState> m_streamSound;
    ActionList* m_importHold[kHeldListCount] = {};
    // The live audio playout, its source and transform.
    std::mutex m_audioLock;
    std::unique_ptr<StreamSpeaker> m_audioPlayout;
    const void* m_audioSource = nullptr;
    SoundXform m_audioTransform;
    bool m_audioTransformed = false;

private:
    // The player's list that a held list mirrors.
    ActionList* playerList(HeldList which) const;
    // The movie's own root object on its display list (script movies name it "root<n>").
    bool makeRootObject();
    // Exact seeks going back: the stream at the first frame again, while a
    // rebuild holds the placed objects aside.
    void rewindForReplay();
    // The frames before the target as seeking, then the target.
    int32_t seekThrough(int32_t frame);
    bool streamResumeReady(const StreamSoundState& state) const;
    void feedStreamBlock(SwfStream& tag, CSoundChannel& channel);
    // The channel leaves the mixer and the timeline the player's streaming timelines.
    void leaveStreamChannel();
    // The stream resynchronises at its next block (a new stream starts so).
    void markStreamResync();
    void skipStreamLatency(StreamSoundState& state, CSoundChannel& channel);
};

} // namespace coreplayer
