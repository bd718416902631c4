#pragma once

// The call stack as it was when an error was made or a value thrown,
// innermost frame first, with its text made at the first question and kept.
// Conservatively scanned: the frames keep their methods, names and files.

#include <cstdint>

#include "vm/gc/GC.h"
#include "vm/gc/GCObject.h"

namespace razuvez {

class CallStackEntry;
class DebugSourceFile;
class MethodInfo;
class String;
class TextWriter;
class VmCore;

class StackTrace : public TVgc::GCObject {
public:
    static constexpr uint32_t kAllocFlags = TVgc::GC::Zero | TVgc::GC::ContainsPointers;
    // What the text shows of a deeper stack.
    static constexpr int32_t kMaxFormattedFrames = 64;

    // The layout of a sample's frame too: a frame known by name alone has
    // the marker in place of its method and the name in place of the
    // pseudo-frame name.
    struct Frame {
        static constexpr uintptr_t kExplicitNameMarker = 1;

        uintptr_t methodWord;
        int32_t line;
        String* name;
        DebugSourceFile* sourceFile;

        MethodInfo* method() const
        {
            return methodWord > kExplicitNameMarker ? reinterpret_cast<MethodInfo*>(methodWord) : nullptr;
        }
    };

    static StackTrace* fromCallStack(VmCore* core, const CallStackEntry* innermost);
    // Method frames only, innermost first.
    static StackTrace* fromMethods(VmCore* core, MethodInfo* const* methods, int32_t count);

    int32_t depth() const { return m_depth; }
    const Frame& frame(int32_t index) const { return frames()[index]; }

    String* format(VmCore* core);

    // A path of the debug data with its ";" turned into the separator the
    // path uses, a backslash when it has one, else "/".
    static void writeFileName(TextWriter& writer, const char* path);

private:
    explicit StackTrace(int32_t depth) : m_depth(depth) {}
    static StackTrace* create(VmCore* core, int32_t depth);

    Frame* frames() { return reinterpret_cast<Frame*>(this + 1); }
    const Frame* frames() const { return reinterpret_cast<const Frame*>(this + 1); }
    void writeFrame(TextWriter& writer, const Frame& frame) const;

    int32_t m_depth;
    String* m_text = nullptr;
};

} // namespace razuvez
