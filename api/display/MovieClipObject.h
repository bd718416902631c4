#pragma once

// The native part of a script MovieClip: a sprite whose node runs a
// timeline. Navigation goes through the timeline; a frame script (a function
// given to addFrameScript for a frame, counted from 0) runs in the frame's
// queued actions, and a navigation it asks for waits until it has returned,
// the last one winning. From SWF 10 on a navigation runs the queued actions
// of the frame it reached before it returns.

#include <cstdint>

#include "api/display/SpriteObject.h"
#include "player/core/player/FrameScriptClip.h"

namespace razuvez {
class ArrayObject;
class ExceptionRecord;
class HeapHashtable;
class String;
}

namespace coreplayer {
class SceneInfo;
class ScriptThread;
}

namespace coreplayer::api {

class MovieClipObject : public SpriteObject, public FrameScriptClip {
public:
    MovieClipObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~MovieClipObject() override;

    // The instance factory of MovieClip and its subclasses.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    FrameScriptClip* frameScriptClip() override { return this; }
    bool hasFrameScriptForCurrentFrame() const override;
    void runFrameScript(int32_t frame) override;
    void completePendingGoto() override;
    // A value that is a non-null object is stored for the frame.
    bool hasFrameScript(int32_t frame) const;
    bool playing() const { return m_playing; }

    // The frame jump of gotoAndPlay and gotoAndStop: a frame number (1 in
    // the scene) or a label, in the named scene or the current one.
    void gotoFrame(bool play, razuvez::Atom frame, razuvez::String* scene, razuvez::MethodEnv* env);

    // ---- Natives ------------------------------------------------------------------

    static int32_t getCurrentFrame(MovieClipObject* self, razuvez::MethodEnv* env);
    static int32_t getFramesLoaded(MovieClipObject* self, razuvez::MethodEnv* env);
    static int32_t getTotalFrames(MovieClipObject* self, razuvez::MethodEnv* env);
    static bool getTrackAsMenu(MovieClipObject* self, razuvez::MethodEnv* env);
    static void setTrackAsMenu(MovieClipObject* self, bool value, razuvez::MethodEnv* env);
    static bool getEnabled(MovieClipObject* self, razuvez::MethodEnv* env);
    static void setEnabled(MovieClipObject* self, bool value, razuvez::MethodEnv* env);
    static bool getIsPlaying(MovieClipObject* self, razuvez::MethodEnv* env);
    static void play(MovieClipObject* self, razuvez::MethodEnv* env);
    static void stop(MovieClipObject* self, razuvez::MethodEnv* env);
    static void nextFrame(MovieClipObject* self, razuvez::MethodEnv* env);
    static void prevFrame(MovieClipObject* self, razuvez::MethodEnv* env);
    static void gotoAndPlay(MovieClipObject* self, razuvez::Atom frame, razuvez::String* scene, razuvez::MethodEnv* env);
    static void gotoAndStop(MovieClipObject* self, razuvez::Atom frame, razuvez::String* scene, razuvez::MethodEnv* env);
    static void nextScene(MovieClipObject* self, razuvez::MethodEnv* env);
    static void prevScene(MovieClipObject* self, razuvez::MethodEnv* env);
    static razuvez::String* getCurrentLabel(MovieClipObject* self, razuvez::MethodEnv* env);
    static razuvez::String* getCurrentFrameLabel(MovieClipObject* self, razuvez::MethodEnv* env);
    // Null while the clip runs no timeline.
    static razuvez::ArrayObject* getScenes(MovieClipObject* self, razuvez::MethodEnv* env);
    static razuvez::Atom getCurrentScene(MovieClipObject* self, razuvez::MethodEnv* env);
    // Pairs of a frame (from 0) and a function; a null function takes the
    // frame's script away.
    static void addFrameScript(MovieClipObject* self, const razuvez::Atom* args, int32_t count,
                               razuvez::MethodEnv* env);

private:
    // Null without a node or while the node runs no timeline.
    ScriptThread* timeline() const;
    // The scene data of the timeline; null when it has none.
    SceneInfo* scenes() const;
    // The scene the current frame lies in; -1 without scene data.
    int32_t currentSceneIndex() const;
    // A Scene made through its class, as script would make it; null for an
    // index past the one scene of a timeline without scene data.
    razuvez::Atom makeScene(int32_t index, razuvez::MethodEnv* env);
    // The labels of the timeline's own tags, for a timeline without scene data.
    razuvez::ArrayObject* timelineLabels(razuvez::MethodEnv* env);
    // Goes to the frame (from 0) now, or once the running frame script has returned.
    void navigate(int32_t target, bool play);
    void goNow(int32_t target, bool play);
    // From SWF 10 on, the frame's queued actions run before a navigation returns.
    void runQueuedActionsForNewContent();
    int32_t frameOfLabel(razuvez::String* label, int32_t base, int32_t sceneIndex, razuvez::MethodEnv* env);
    void gotoSceneStart(int32_t step);
    void reportFrameScriptError(razuvez::ExceptionRecord* record);

    // Frame scripts by key (frame + 1) * 8; made by the first addFrameScript.
    razuvez::HeapHashtable* m_frameScripts = nullptr;
    int32_t m_pendingFrame = -1;
    bool m_playing = false;
    bool m_pendingPlay = false;
    bool m_inFrameScript = false;
};

} // namespace coreplayer::api
