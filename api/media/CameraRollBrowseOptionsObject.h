#pragma once

// The native part of a script CameraRollBrowseOptions: where a tablet
// places the photo library's popover. The width and height are kept as
// given; the origin is kept as the integer bounds of the rectangle set.

#include "player/geom/SRect.h"
#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class DispatchTable;
class MethodEnv;
}

namespace coreplayer::api {

class RectangleObject;

class CameraRollBrowseOptionsObject final : public razuvez::VmObject {
public:
    static constexpr int32_t kErrInvalidParam = 2004;

    CameraRollBrowseOptionsObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);

    // SecurityError 3205 outside the application and local-trusted sandboxes.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    double width() const { return m_width; }
    double height() const { return m_height; }
    const SRECT& origin() const { return m_origin; }
    // Any size asked, or an origin that is more than a point.
    bool placesPopover() const;

    // ---- Natives: ArgumentError 2004 for a negative or NaN value -------------------------
    static double widthGet(CameraRollBrowseOptionsObject* self, razuvez::MethodEnv* env);
    static void widthSet(CameraRollBrowseOptionsObject* self, double value, razuvez::MethodEnv* env);
    static double heightGet(CameraRollBrowseOptionsObject* self, razuvez::MethodEnv* env);
    static void heightSet(CameraRollBrowseOptionsObject* self, double value, razuvez::MethodEnv* env);
    // A new Rectangle of the stored bounds.
    static razuvez::VmObject* originGet(CameraRollBrowseOptionsObject* self, razuvez::MethodEnv* env);
    // TypeError 2007 for null.
    static void originSet(CameraRollBrowseOptionsObject* self, RectangleObject* value, razuvez::MethodEnv* env);

private:
    double m_width = 0;
    double m_height = 0;
    SRECT m_origin{0, 0, 0, 0};
};

} // namespace coreplayer::api
