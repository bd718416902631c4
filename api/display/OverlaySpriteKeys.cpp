#include "api/display/OverlaySpriteKeys.h"

#include <cstdint>

#include "api/events/EventObject.h"
#include "vm/core/VmObject.h"
#include "vm/exec/AotHelpers.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;

// The device keys of the Keyboard class.
constexpr uint32_t kBack = 16777238;
constexpr uint32_t kMenu = 16777234;
constexpr uint32_t kSearch = 16777247;

bool isDeviceKey(CompiledFrame& frame, Atom e)
{
    const uint32_t keyCode = frame.toUint32(frame.getProperty(frame.publicName("keyCode"), e));
    return keyCode == kBack || keyCode == kMenu || keyCode == kSearch;
}

Atom requireEvent(EventObject* e, razuvez::MethodEnv* env)
{
    if (!e)
        razuvez::aotThrowNullReference(env);
    return e->toAtom();
}

} // namespace

Atom overlaySpriteKeyDown(razuvez::VmObject* sprite, EventObject* event, razuvez::MethodEnv* env)
{
    const Atom e = requireEvent(event, env);
    CompiledFrame frame(env);
    if (!isDeviceKey(frame, e))
        return razuvez::undefinedAtom;
    const Atom stage = frame.getProperty(frame.publicName("stage"), sprite->toAtom());
    if (!razuvez::isNullOrUndefined(stage)) {
        const bool delivered = frame.toBoolean(frame.callProperty(frame.publicName("dispatchEvent"), stage, e));
        frame.callProperty(frame.publicName("stopImmediatePropagation"), e);
        if (!delivered)
            frame.callProperty(frame.publicName("preventDefault"), e);
    } else {
        frame.callProperty(frame.publicName("stopImmediatePropagation"), e);
        frame.callProperty(frame.publicName("preventDefault"), e);
    }
    return razuvez::undefinedAtom;
}

Atom overlaySpriteKeyUp(razuvez::VmObject* sprite, EventObject* event, razuvez::MethodEnv* env)
{
    const Atom e = requireEvent(event, env);
    CompiledFrame frame(env);
    if (!isDeviceKey(frame, e))
        return razuvez::undefinedAtom;
    const Atom stage = frame.getProperty(frame.publicName("stage"), sprite->toAtom());
    if (!razuvez::isNullOrUndefined(stage))
        frame.callProperty(frame.publicName("dispatchEvent"), stage, e);
    frame.callProperty(frame.publicName("stopImmediatePropagation"), e);
    return razuvez::undefinedAtom;
}

Atom overlaySpriteKeyFocusChange(razuvez::VmObject*, EventObject* event, razuvez::MethodEnv* env)
{
    const Atom e = requireEvent(event, env);
    CompiledFrame frame(env);
    frame.callProperty(frame.publicName("preventDefault"), e);
    return razuvez::undefinedAtom;
}

} // namespace coreplayer::api
