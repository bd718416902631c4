#pragma once

// The native part of a script FrameLabel: a label's name and its frame
// counted from 1 within its scene, the scene's first frame counted from 0
// in its clip, and the clip's node, held weakly. While it listens to
// "frameLabel" it is on the player's frame-label list, which dispatches the
// event when the clip stands on the label's frame.

#include <cstddef>
#include <cstdint>

#include "api/events/EventDispatcherObject.h"

namespace TVgc {
class GCWeakRef;
}

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
class Toplevel;
}

namespace coreplayer {
class SObject;
}

namespace coreplayer::api {

class FrameLabelObject final : public EventDispatcherObject, public FrameLabelReceiver {
public:
    FrameLabelObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~FrameLabelObject() override;

    // The instance factory of FrameLabel.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    // A label of the clip's timeline made through the class's constructor,
    // as script would make it, then tied to its scene and clip.
    static FrameLabelObject* construct(razuvez::Toplevel* toplevel, razuvez::String* name, int32_t labelFrame,
                                       int32_t sceneOffset, SObject* owner);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    void setSceneOffset(int32_t offset) { m_sceneOffset = offset; }
    void setOwnerNode(SObject* node);
    // Null once the clip's node is collected.
    SObject* ownerNode() const;

    // Natives.
    static void ctor(FrameLabelObject* self, razuvez::String* name, int32_t frame, razuvez::MethodEnv* env);
    static razuvez::String* getName(FrameLabelObject* self, razuvez::MethodEnv* env);
    static int32_t getFrame(FrameLabelObject* self, razuvez::MethodEnv* env);

    // ---- FrameLabelReceiver ------------------------------------------------------------

    const FrameLabelReceiver* frameLabel() const override { return this; }
    int32_t labelFrame() const override { return m_frame; }
    int32_t sceneOffset() const override { return m_sceneOffset; }
    int32_t clipCurrentFrame() const override;

private:
    razuvez::String* m_name = nullptr;
    int32_t m_frame = 0;
    int32_t m_sceneOffset = 0;
    TVgc::GCWeakRef* m_owner = nullptr;
};

} // namespace coreplayer::api
