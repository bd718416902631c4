#pragma once

// The static natives of Multitouch: the player's touch input mode by name,
// what touch input the device offers, and whether the primary touch also
// acts as the mouse.

#include <cstdint>

namespace razuvez {
class MethodEnv;
class String;
class VectorBaseObject;
class VmObject;
}

namespace coreplayer::api {

class MultitouchClass {
public:
    static razuvez::String* getInputMode(razuvez::VmObject* self, razuvez::MethodEnv* env);
    // TypeError 2007 for null and ArgumentError 2008 for an unknown name,
    // both naming "inputMode". A new mode goes to the player through "none":
    // a mode it refuses leaves none.
    static void setInputMode(razuvez::VmObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    // False in a worker.
    static bool getSupportsTouchEvents(razuvez::VmObject* self, razuvez::MethodEnv* env);
    static bool getSupportsGestureEvents(razuvez::VmObject* self, razuvez::MethodEnv* env);
    // A new vector each time; null while the device recognises no gestures.
    static razuvez::VectorBaseObject* getSupportedGestures(razuvez::VmObject* self, razuvez::MethodEnv* env);
    static int32_t getMaxTouchPoints(razuvez::VmObject* self, razuvez::MethodEnv* env);
    static bool getMapTouchToMouse(razuvez::VmObject* self, razuvez::MethodEnv* env);
    static void setMapTouchToMouse(razuvez::VmObject* self, bool value, razuvez::MethodEnv* env);
};

} // namespace coreplayer::api
