#pragma once

// The natives of a script DisplayObjectContainer: the child list of its
// node, which the timeline and script share in one order. A container keeps
// nothing of its own; sprites, movie clips and the stage are containers
// through their classes, so the natives take any display object.

#include <cstdint>

namespace razuvez {
class MethodEnv;
class String;
class VmObject;
}

namespace coreplayer::api {

class DisplayObjectObject;

class DisplayObjectContainer {
public:
    static razuvez::VmObject* addChild(DisplayObjectObject* self, razuvez::VmObject* child, razuvez::MethodEnv* env);
    static razuvez::VmObject* addChildAt(DisplayObjectObject* self, razuvez::VmObject* child, int32_t index,
                                         razuvez::MethodEnv* env);
    static razuvez::VmObject* removeChild(DisplayObjectObject* self, razuvez::VmObject* child, razuvez::MethodEnv* env);
    static razuvez::VmObject* removeChildAt(DisplayObjectObject* self, int32_t index, razuvez::MethodEnv* env);
    static void removeChildren(DisplayObjectObject* self, int32_t beginIndex, int32_t endIndex, razuvez::MethodEnv* env);
    static razuvez::VmObject* getChildAt(DisplayObjectObject* self, int32_t index, razuvez::MethodEnv* env);
    static int32_t getChildIndex(DisplayObjectObject* self, razuvez::VmObject* child, razuvez::MethodEnv* env);
    static void setChildIndex(DisplayObjectObject* self, razuvez::VmObject* child, int32_t index, razuvez::MethodEnv* env);
    static razuvez::VmObject* getChildByName(DisplayObjectObject* self, razuvez::String* name, razuvez::MethodEnv* env);
    static int32_t numChildren(DisplayObjectObject* self, razuvez::MethodEnv* env);
    static bool contains(DisplayObjectObject* self, razuvez::VmObject* child, razuvez::MethodEnv* env);
    static void swapChildrenAt(DisplayObjectObject* self, int32_t index1, int32_t index2, razuvez::MethodEnv* env);
    static void swapChildren(DisplayObjectObject* self, razuvez::VmObject* child1, razuvez::VmObject* child2,
                             razuvez::MethodEnv* env);
    static void stopAllMovieClips(DisplayObjectObject* self, razuvez::MethodEnv* env);

    // The script object of the child at the index, null when it has none,
    // without a sandbox test; RangeError 2006 outside the children.
    static DisplayObjectObject* childAtIndex(DisplayObjectObject* container, int32_t index, razuvez::MethodEnv* env);
};

} // namespace coreplayer::api
