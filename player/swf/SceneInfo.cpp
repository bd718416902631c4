/*
 * Reads two tables in a row from the thread's stream, scenes and then labels, into collector
 * memory. Both go through readEntries, whose flag picks the table to fill, and a failure in either
 * one discards the whole object.
 */
#include "player/swf/SceneInfo.h"

#include "player/core/player/CorePlayer.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

SceneInfo* SceneInfo::read(ScriptThread& thread, razuvez::VmCore* core)
{
    auto* info = new (core->gc(), kAllocFlags) SceneInfo;
    if (!info->readEntries(thread, core, true) || !info->readEntries(thread, core, false)) {
        thread.stream().setError();
        thread.movie()->player()->setAborting(true);
        return nullptr;
    }
    return info->m_sceneCount ? info : nullptr;
}

bool SceneInfo::readEntries(ScriptThread& thread, razuvez::VmCore* core, bool scenes)
{
    SwfStream& stream = thread.stream();
    const uint32_t count = stream.readEncodedU32();
    // An entry takes at least a byte, so a larger count is refused before it sizes an allocation.
    if (stream.error() || count > static_cast<uint32_t>(stream.dataLength() - stream.position()))
        return false;
    Entry* entries = allocateEntries(count);
    // Attached to its owner before it is filled, so that the collector can reach the table while
    // the names are being allocated.
    TVgc::GC::writeBarrier(collector(), this, scenes ? &m_scenes : &m_labels, entries);
    for (uint32_t i = 0; i < count; ++i) {
        Entry& entry = entries[i];
        entry.frame = static_cast<int32_t>(stream.readEncodedU32());
        const char* name = stream.readString();
        if (stream.error() || !name || stream.position() > stream.tagEnd())
            return false;
        // The count rises only after the name is stored, so it covers finished entries.
        storeName(entries, entry, core->internStringObject(core->newStringFromUtf8CString(name)));
        (scenes ? m_sceneCount : m_labelCount) = static_cast<int32_t>(i + 1);
    }
    if (scenes) {
        for (uint32_t i = 0; i < count; ++i) {
            // In a movie of 25 frames, scenes starting at 0 and 10 get 10 and 15 frames.
            const int32_t next = i + 1 < count ? entries[i + 1].frame : thread.frameCount();
            entries[i].frameCount = next - entries[i].frame;
        }
    }
    return true;
}

SceneInfo::Entry* SceneInfo::allocateEntries(uint32_t count)
{
    constexpr uint64_t kLargestTable = 0x7fffffff;
    const uint64_t bytes = uint64_t(count) * sizeof(Entry);
    if (bytes > kLargestTable)
        TVgc::GCHeap::failTooLarge();
    // An empty table still gets room for one entry.
    return static_cast<Entry*>(collector()->allocate(bytes ? size_t(bytes) : sizeof(Entry), kAllocFlags));
}

void SceneInfo::storeName(Entry* entries, Entry& entry, razuvez::String* name)
{
    TVgc::GC::writeBarrierRC(collector(), entries, &entry.name, name);
}

} // namespace coreplayer
