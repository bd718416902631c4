#pragma once

// The native part of a script TouchEvent: beside the local point, the
// touch point, its contact and pressure, the related object, the keys
// held, the touch's time and tool, the tool buttons that were down, one
// bit each, and the samples of the touch's path: x, y and pressure
// triples, as 32-bit floats.

#include <cstdint>
#include <vector>

#include "api/events/PointerEventObject.h"

namespace razuvez {
class ByteArrayObject;
class String;
}

namespace coreplayer::api {

class TouchEventObject : public PointerEventObject {
public:
    using PointerEventObject::PointerEventObject;
    ~TouchEventObject() override;

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The player's samples are in its pointer coordinates until the first
    // read maps them to the stage root's pixels.
    void takePlayerSamples(std::vector<float> samples);

    // ---- Natives ---------------------------------------------------------------------

    // The index wraps at 32; the mask holds 8 buttons, so 8 to 31 are up.
    static bool isToolButtonDown(TouchEventObject* self, int32_t index, razuvez::MethodEnv*)
    {
        return ((uint32_t(self->toolButtons) >> (index & 31)) & 1) != 0;
    }
    // Writes every float at the buffer's position, emptying the buffer
    // first unless appending; answers the number of samples.
    static uint32_t getSamples(TouchEventObject* self, razuvez::ByteArrayObject* buffer, bool append,
                               razuvez::MethodEnv* env);
    static uint32_t privateGetSamples(TouchEventObject* self, razuvez::ByteArrayObject* buffer,
                                      razuvez::MethodEnv* env);
    // The buffer's whole length in floats, read from its position: a buffer
    // read past its end raises its end-of-file error.
    static void setSamples(TouchEventObject* self, razuvez::ByteArrayObject* buffer, razuvez::MethodEnv* env);

    double sizeX = 0;
    double sizeY = 0;
    double pressure = 0;
    double timestamp = 0;
    razuvez::VmObject* relatedObject = nullptr;
    razuvez::String* touchIntent = nullptr;
    int32_t touchPointID = 0;
    uint8_t toolButtons = 0;
    bool isPrimaryTouchPoint = false;
    bool isRelatedObjectInaccessible = false;
    bool ctrlKey = false;
    bool altKey = false;
    bool shiftKey = false;
    bool commandKey = false;
    bool controlKey = false;
    bool isTouchPointCanceled = false;

private:
    void mapSamplesToStageRoot();

    std::vector<float> m_samples;
    bool m_samplesNeedMapping = false;
};

} // namespace coreplayer::api
