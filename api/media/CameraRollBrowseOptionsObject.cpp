/*
 * Keeps the size and origin a script sets for the photo library's popover, for browseForImage to
 * read. Values are checked in the setters before they are stored, so the stored width and height
 * are never negative or NaN, and readers need no checks of their own.
 */
#include "api/media/CameraRollBrowseOptionsObject.h"

#include <cmath>

#include "api/geom/RectangleObject.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

// NaN needs its own test because NaN < 0 is false. The throw does not return, so a setter's store
// is never reached with a refused value.
void requireSize(double value, razuvez::MethodEnv* env)
{
    if (std::isnan(value) || value < 0)
        env->toplevel()->throwArgumentError(CameraRollBrowseOptionsObject::kErrInvalidParam);
}

} // namespace

CameraRollBrowseOptionsObject::CameraRollBrowseOptionsObject(razuvez::DispatchTable* dispatchTable,
                                                             razuvez::VmObject* delegate)
    : razuvez::VmObject(dispatchTable, delegate)
{
}

razuvez::VmObject* CameraRollBrowseOptionsObject::createInstance(razuvez::ClassClosure* classObject)
{
    // Checked before anything is allocated, so a refused script leaves no object behind.
    requireDeviceSandbox(classObject->toplevel());
    return newNative<CameraRollBrowseOptionsObject>(classObject);
}

// The position alone does not count: an origin at 10, 10 with no size is a point and gives false,
// while the same origin with a width of 5 gives true.
bool CameraRollBrowseOptionsObject::placesPopover() const
{
    return m_width != 0 || m_height != 0 || m_origin.xmin != m_origin.xmax || m_origin.ymin != m_origin.ymax;
}

double CameraRollBrowseOptionsObject::widthGet(CameraRollBrowseOptionsObject* self, razuvez::MethodEnv*)
{
    return self->m_width;
}

void CameraRollBrowseOptionsObject::widthSet(CameraRollBrowseOptionsObject* self, double value,
                                             razuvez::MethodEnv* env)
{
    requireSize(value, env);
    self->m_width = value;
}

double CameraRollBrowseOptionsObject::heightGet(CameraRollBrowseOptionsObject* self, razuvez::MethodEnv*)
{
    return self->m_height;
}

void CameraRollBrowseOptionsObject::heightSet(CameraRollBrowseOptionsObject* self, double value,
                                              razuvez::MethodEnv* env)
{
    requireSize(value, env);
    self->m_height = value;
}

razuvez::VmObject* CameraRollBrowseOptionsObject::originGet(CameraRollBrowseOptionsObject* self,
                                                            razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const SRECT& origin = self->m_origin;
    // The bounds are turned back into a position and a size: xmin 10 and xmax 110 give x 10 and
    // width 100. Fractions set earlier are gone by now.
    return razuvez::atomObject(RectangleObject::construct(frame, origin.xmin, origin.ymin, origin.xmax - origin.xmin,
                                                          origin.ymax - origin.ymin));
}

// The script half stands in front of a null origin only for its own
// callers; the native refuses it rather than reading through it.
void CameraRollBrowseOptionsObject::originSet(CameraRollBrowseOptionsObject* self, RectangleObject* value,
                                              razuvez::MethodEnv* env)
{
    requireArgument(value, "origin", env);
    // A negative x or y is accepted, unlike a negative size; only NaN is refused.
    for (double part : {value->x(), value->y()})
        if (std::isnan(part))
            env->toplevel()->throwArgumentError(kErrInvalidParam);
    requireSize(value->width(), env);
    requireSize(value->height(), env);
    // Stored after all the checks, so a refused rectangle leaves the earlier origin in place.
    self->m_origin = value->toIntegerRect();
}

} // namespace coreplayer::api
