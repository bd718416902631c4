#pragma once

// The scenes and frame labels a movie declares in its
// DefineSceneAndFrameLabelData tag: each scene's first frame and frame
// count, each label's frame, their names interned as script strings.

#include <cstdint>

#include "vm/gc/GCFinalizedObject.h"

namespace razuvez {
class String;
class VmCore;
}

namespace coreplayer {

class ScriptThread;

class SceneInfo : public TVgc::GCFinalizedObject {
public:
    static constexpr uint32_t kAllocFlags = TVgc::GC::Zero | TVgc::GC::ContainsPointers;

    struct Entry {
        // A scene's first frame, a label's frame.
        int32_t frame;
        // Scenes only.
        int32_t frameCount;
        razuvez::String* name;
    };

    // The table of the tag at the thread's stream; null when it holds no
    // scene, or when the tag is broken, which makes the player abort.
    static SceneInfo* read(ScriptThread& thread, razuvez::VmCore* core);

    SceneInfo() = default;
    ~SceneInfo() override = default;

    int32_t sceneCount() const { return m_sceneCount; }
    const Entry& scene(int32_t i) const { return m_scenes[i]; }
    int32_t labelCount() const { return m_labelCount; }
    const Entry& label(int32_t i) const { return m_labels[i]; }

private:
    // Entries and names of a count checked against the bytes left.
    bool readEntries(ScriptThread& thread, razuvez::VmCore* core, bool scenes);
    Entry* allocateEntries(uint32_t count);
    void storeName(Entry* entries, Entry& entry, razuvez::String* name);

    Entry* m_scenes = nullptr;
    int32_t m_sceneCount = 0;
    Entry* m_labels = nullptr;
    int32_t m_labelCount = 0;
};

} // namespace coreplayer
