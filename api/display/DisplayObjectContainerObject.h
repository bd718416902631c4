#pragma once

// The native part of a script DisplayObjectContainer, and of sprites,
// movie clips and the stage: the child list of its node, which the timeline
// and script share in one order. A container keeps nothing of its own
// beyond its interactive level; its mouseChildren switch is a bit of the
// display object's flags and its tabChildren the node's boolean.

#include <cstdint>

#include "api/display/InteractiveObjectObject.h"

namespace razuvez {
class ArrayObject;
class ClassClosure;
class MethodEnv;
class String;
class VmObject;
}

namespace coreplayer::api {

class DisplayObjectContainerObject : public InteractiveObjectObject {
public:
    using InteractiveObjectObject::InteractiveObjectObject;

    // The instance factory of DisplayObjectContainer and of its subclasses
    // without a native part of their own (the stage).
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    static razuvez::VmObject* addChild(DisplayObjectContainerObject* self, razuvez::VmObject* child,
                                       razuvez::MethodEnv* env);
    static razuvez::VmObject* addChildAt(DisplayObjectContainerObject* self, razuvez::VmObject* child, int32_t index,
                                         razuvez::MethodEnv* env);
    static razuvez::VmObject* removeChild(DisplayObjectContainerObject* self, razuvez::VmObject* child,
                                          razuvez::MethodEnv* env);
    static razuvez::VmObject* removeChildAt(DisplayObjectContainerObject* self, int32_t index, razuvez::MethodEnv* env);
    static void removeChildren(DisplayObjectContainerObject* self, int32_t beginIndex, int32_t endIndex,
                               razuvez::MethodEnv* env);
    static razuvez::VmObject* getChildAt(DisplayObjectContainerObject* self, int32_t index, razuvez::MethodEnv* env);
    static int32_t getChildIndex(DisplayObjectContainerObject* self, razuvez::VmObject* child, razuvez::MethodEnv* env);
    static void setChildIndex(DisplayObjectContainerObject* self, razuvez::VmObject* child, int32_t index,
                              razuvez::MethodEnv* env);
    static razuvez::VmObject* getChildByName(DisplayObjectContainerObject* self, razuvez::String* name,
                                             razuvez::MethodEnv* env);
    static int32_t numChildren(DisplayObjectContainerObject* self, razuvez::MethodEnv* env);
    static bool contains(DisplayObjectContainerObject* self, razuvez::VmObject* child, razuvez::MethodEnv* env);
    static void swapChildrenAt(DisplayObjectContainerObject* self, int32_t index1, int32_t index2,
                               razuvez::MethodEnv* env);
    static void swapChildren(DisplayObjectContainerObject* self, razuvez::VmObject* child1, razuvez::VmObject* child2,
                             razuvez::MethodEnv* env);
    static void stopAllMovieClips(DisplayObjectContainerObject* self, razuvez::MethodEnv* env);
    // The display objects of the subtree whose drawing lies under the
    // point (root space of the container's display list, whole pixels),
    // lowest first, those the caller may not access left out.
    static razuvez::ArrayObject* getObjectsUnderPoint(DisplayObjectContainerObject* self, razuvez::VmObject* point,
                                                      razuvez::MethodEnv* env);
    static bool areInaccessibleObjectsUnderPoint(DisplayObjectContainerObject* self, razuvez::VmObject* point,
                                                 razuvez::MethodEnv* env);
    static bool getMouseChildren(DisplayObjectContainerObject* self, razuvez::MethodEnv* env);
    // A change resets the mouse state of the container's display list.
    static void setMouseChildren(DisplayObjectContainerObject* self, bool value, razuvez::MethodEnv* env);
    static bool getTabChildren(DisplayObjectContainerObject* self, razuvez::MethodEnv* env);
    // A change dispatches "tabChildrenChange" on the container.
    static void setTabChildren(DisplayObjectContainerObject* self, bool value, razuvez::MethodEnv* env);

    // addChildAt's work with any display object as the parent (a button's
    // state object goes in this way).
    static void insertChild(DisplayObjectObject* parent, razuvez::VmObject* child, int32_t index,
                            razuvez::MethodEnv* env);
    // The script object of the child at the index, null when it has none,
    // without a sandbox test; RangeError 2006 outside the children.
    static DisplayObjectObject* childAtIndex(DisplayObjectContainerObject* container, int32_t index,
                                             razuvez::MethodEnv* env);
    // Every movie clip of the subtree, the container first and each before
    // its children, goes to its first frame and plays (a button that
    // changes state shows its new state from the start).
    static void restartMovieClips(DisplayObjectContainerObject* container, razuvez::MethodEnv* env);
};

} // namespace coreplayer::api
