#pragma once

// The static natives of NativeDragManager. Whether drags are supported,
// the drop action, the accepted target and whether a drag runs go to the
// player's drag manager, after the null check of the target; a player
// without a drag manager (a worker's, or one being torn down) drags
// nothing. dragInitiator answers null and doDrag checks its clipboard and
// does nothing, as nothing here starts or carries out a drag.

#include <cstdint>

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
class VmCore;
class VmObject;
} // namespace razuvez

namespace coreplayer::api {

class ClipboardObject;

class NativeDragManagerClass {
public:
    // The names of the drop actions, NativeDragActions' constants.
    static constexpr const char* kCopy = "copy";
    static constexpr const char* kMove = "move";
    static constexpr const char* kLink = "link";
    static constexpr const char* kNone = "none";

    // Copy before move before link; "none" without any.
    static razuvez::String* actionName(razuvez::VmCore* core, uint32_t actions);
    // 0 for anything but the three names.
    static uint32_t actionOf(razuvez::String* name);

    static bool isSupported(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
    static razuvez::String* dropAction(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
    static void setDropAction(razuvez::ClassClosure* self, razuvez::String* name, razuvez::MethodEnv* env);
    // TypeError 2007 for a null target.
    static void acceptDragDrop(razuvez::ClassClosure* self, razuvez::VmObject* target, razuvez::MethodEnv* env);
    static bool isDragging(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
    // Null: nothing on this platform starts a drag.
    static razuvez::VmObject* dragInitiator(razuvez::ClassClosure* self, razuvez::MethodEnv* env);
    // TypeError 2007 for a null clipboard; then nothing, as no platform
    // here carries a drag out.
    static void doDrag(razuvez::ClassClosure* self, razuvez::VmObject* initiator, ClipboardObject* clipboard,
                       razuvez::VmObject* image, razuvez::VmObject* offset, razuvez::VmObject* options,
                       razuvez::MethodEnv* env);
};

} // namespace coreplayer::api
