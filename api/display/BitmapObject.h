#pragma once

// The native part of a script Bitmap: a display object that shows a
// BitmapData. Its node's bitmap display record is bound to the bitmap
// data's core; the binding carries how the pixels are drawn (pixel
// snapping and smoothing) and hears which of them change.

#include <cstddef>

#include "api/display/DisplayObjectObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
}

namespace coreplayer {
class BitmapDataCore;
class BitmapFillBinding;
struct SCharacter;
}

namespace coreplayer::api {

class BitmapDataObject;

class BitmapObject : public DisplayObjectObject {
public:
    using DisplayObjectObject::DisplayObjectObject;
    ~BitmapObject() override;

    // The instance factory of Bitmap and its subclasses.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // After the base constructor, before the script's arguments: a node the
    // player placed shows its bitmap (through the bitmap's linked class when
    // it has one), a class linked to a bitmap symbol shows that bitmap, and
    // any other Bitmap shows nothing yet. TypeError 2079 when the node or
    // the class's symbol is no bitmap.
    void bindBitmapNode(razuvez::MethodEnv* env);

    // Shows data, null showing an empty bitmap: the field takes data even
    // when it has no pixels, which raises ArgumentError 2015. The node keeps
    // its place and transform; only its record's binding and bounds change.
    void setBitmapData(BitmapDataObject* data, razuvez::MethodEnv* env);
    BitmapDataObject* bitmapData() const { return m_bitmapData; }

    // Natives.
    static void ctor(BitmapObject* self, BitmapDataObject* bitmapData, razuvez::String* pixelSnapping,
                     bool smoothing, razuvez::MethodEnv* env);
    static BitmapDataObject* getBitmapData(BitmapObject* self, razuvez::MethodEnv* env);
    static void setBitmapDataProperty(BitmapObject* self, BitmapDataObject* bitmapData, razuvez::MethodEnv* env);
    // "never", "always" or "auto"; null without a node.
    static razuvez::String* getPixelSnapping(BitmapObject* self, razuvez::MethodEnv* env);
    // TypeError 2007 for null, ArgumentError 2008 for another name.
    static void setPixelSnapping(BitmapObject* self, razuvez::String* pixelSnapping, razuvez::MethodEnv* env);
    static bool getSmoothing(BitmapObject* self, razuvez::MethodEnv* env);
    static void setSmoothing(BitmapObject* self, bool smoothing, razuvez::MethodEnv* env);

private:
    void showTimelineBitmap(razuvez::MethodEnv* env);
    void showSymbolOfClass(razuvez::MethodEnv* env);
    // The node of a new bitmap display record bound to core; null when the
    // calling code has no movie or placing refuses.
    SObject* createNode(BitmapDataCore& core, razuvez::MethodEnv* env);
    // The record's bounds follow the core's size and a new binding to it
    // replaces the old one.
    static void bindRecord(SCharacter& record, SObject* owner, BitmapDataCore& core);
    BitmapFillBinding* binding() const;

    // Counted.
    BitmapDataObject* m_bitmapData = nullptr;
};

} // namespace coreplayer::api
